// The forms of the program, one line each: a child form of the menu with tabela.filho(code, class, factory),
// a modal dialog of the menu with tabela.modal(code, class, opener), and the Qt form of a window that a logic
// class opens (config::mostraModal) with registraJanelaQt(class, presenter). Compiled into the program Ajustor
// only, so that the forms' libraries may link qxs_ajustor.
#include "config/janelas_qt.h"
#include "config/tabela_menu.h"
#include "config_layout_gui/frm_xml_config.h"
#include "config_script_gui/frm_exp_imp_conf.h"
#include "frm_parametros_svc.h"
#include "frm_processos.h"
#include "frm_web_services.h"
#include "frm_agenda.h"
#include "frm_cadastro_funcoes.h"
#include "frm_cadastro_gatilhos.h"
#include "frm_mnt_log.h"
#include "frm_mnt_monitor.h"
#include "frm_mnt_registros.h"

namespace qxs::config {

void registraFormularios(TabelaMenu &tabela) {
    tabela.filho(45054, "TfrmExpImpConf", [](ContextoAjustor &c) -> QWidget * { return new TfrmExpImpConf(c.conexao); });
    tabela.filho(45032, "TfrmXMLConfig", [](ContextoAjustor &c) -> QWidget * { return new TfrmXMLConfig(c.conexao, c.modulos); });
    tabela.filho(45014, "TfrmProcessos", [](ContextoAjustor &c) -> QWidget * { return new TfrmProcessos(c.motor); });
    tabela.filho(45016, "TfrmWebServices", [](ContextoAjustor &c) -> QWidget * { return new TfrmWebServices(c.conexao); });
    tabela.modal(45062, "TfrmParametrosSvc", [](ContextoAjustor &c, QWidget *pai) {
        TfrmParametrosSvc dialogo(c.motor, pai);
        return RespostaModal{dialogo.exec() == QDialog::Accepted, {}, 0};
    });
    tabela.filho(45018, "TfrmAgenda", [](ContextoAjustor &c) -> QWidget * { return new TfrmAgenda(c.motor); });
    tabela.filho(45020, "TfrmExcecoesAgenda", [](ContextoAjustor &c) -> QWidget * { return new TfrmExcecoesAgenda(c.motor); });
    tabela.filho(45052, "TfrmMntLog", [](ContextoAjustor &c) -> QWidget * { return new TfrmMntLog(c.conexao); });
    tabela.filho(45053, "TfrmMntRegistros", [](ContextoAjustor &c) -> QWidget * { return new TfrmMntRegistros(c.conexao); });
    tabela.filho(45055, "TfrmMntMonitor", [](ContextoAjustor &c) -> QWidget * { return new TfrmMntMonitor(c.conexao); });
    tabela.filho(45064, "TfrmCadastroFuncoes", [](ContextoAjustor &c) -> QWidget * {
        return c.modulos ? new TfrmCadastroFuncoes(c.conexao, *c.modulos) : nullptr;
    });
    tabela.filho(45066, "TfrmCadastroGatilhos", [](ContextoAjustor &c) -> QWidget * { return new TfrmCadastroGatilhos(c.conexao); });
    tabela.filho(45072, "TfrmAgendaDia", [](ContextoAjustor &c) -> QWidget * { return new TfrmAgendaDia(c.conexao, c.motor); });
}

}  // namespace qxs::config
