// Ajustor as an operator meets it: logged in over a database filled from the installation's seed (with the
// DMS's dealers, heartbeat rows, log rows and a day's schedule of real length), every form of the menu
// opened from the menu bar in the frame of an operator's screen, the service parameters' dialog too. Each
// window's picture; its grids show their titles and values whole, and its buttons speak Portuguese.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "config/frm_menu_principal.h"
#include "frm_agenda.h"
#include "config/testing/respostas_roteirizadas.h"
#include "config/testing/semente_real.h"
#include "config/testing/servidor_ajustor.h"
#include "testsupport/screenshot.h"
#include "testsupport/temp_dir.h"
#include "testsupport/window_checks.h"
#include "widgets/data_grid.h"

namespace qxs::config {

void registraFormularios(TabelaMenu &tabela);

namespace {

using testing::RespostasRoteirizadas;
using testing::ServidorAjustor;

// The child forms of the menu: code, form class.
const std::pair<qint32, const char *> kFilhos[] = {
    {45014, "TfrmProcessos"},       {45016, "TfrmWebServices"},      {45018, "TfrmAgenda"},
    {45020, "TfrmExcecoesAgenda"},  {45032, "TfrmXMLConfig"},        {45052, "TfrmMntLog"},
    {45053, "TfrmMntRegistros"},    {45054, "TfrmExpImpConf"},       {45055, "TfrmMntMonitor"},
    {45064, "TfrmCadastroFuncoes"}, {45066, "TfrmCadastroGatilhos"}, {45072, "TfrmAgendaDia"},
};
const QSize kTelaOperador{1366, 768};

// The titles of the forms' grids: a grid shows the caption of each column, never the column's name.
struct Titulos {
    const char *formulario;
    const char *grade;
    QStringList titulos;
};
const Titulos kTitulos[] = {
    {"TfrmProcessos", "grdProcesso", {"Processo", "Descrição"}},
    {"TfrmProcessos", "grdRegistroProcesso", {"Registro", "Descrição"}},
    {"TfrmProcessos", "grdRegistro", {"Registro", "Descrição"}},
    {"TfrmProcessos", "grdCampo", {"Pos", "Classe", "Campo", "Tipo"}},
    {"TfrmProcessos", "grdGrGatilho", {"Gatilho"}},
    {"TfrmProcessos", "grdGatilho", {"Gatilho"}},
    {"TfrmWebServices", "grdWS", {"Código", "Nome"}},
    {"TfrmWebServices", "grdWSC", {"Classe", "Campo", "Tipo", "NV", "TD"}},
    {"TfrmWebServices", "grdWSDN", {"Número DN", "Endereço WEB", "Teste"}},
    {"TfrmAgenda",
     "grdAgenda",
     {"Código", "Processo", "Hora Inicial", "Tipo", "Intervalo", "Qtde Execuções"}},
    {"TfrmExcecoesAgenda", "grdExcecoes", {"Data", "Processo"}},
    {"TfrmXMLConfig",
     "grdServicos",
     {"Nome do Serviço", "Método", "Descrição", "Versão", "Tipo configuração"}},
    {"TfrmMntLog",
     "grdResultado",
     {"Serviço", "ID Registro", "Nome Registro", "Tipo de serviço", "Número DN", "Data/Hora", "Status",
      "ID Comando", "ID DMS"}},
    {"TfrmMntMonitor", "grdMonitor", {"DN", "Serviço", "Descrição", "Último Status", "Status"}},
    {"TfrmCadastroFuncoes", "grdFuncoes", {"Função"}},
    {"TfrmCadastroGatilhos", "grdGatilhos", {"Funções", "BD"}},
    {"TfrmAgendaDia", "grdAgDia", {"Data/Hora", "Processo", "Descrição do Processo", "Status"}},
    {"TfrmParametrosSvc", "grdDN", {"DN", "OrderService", "Pramelbox", "OrderServiceParts"}},
    {"TfrmParametrosSvc", "grdOuvex", {"DN"}},
};

class AjustorMenuCompleto : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        const QString erroSemente = testing::importaSementeReal(base.conexao);
        ASSERT_TRUE(erroSemente.isEmpty()) << erroSemente.toStdString();
        ASSERT_TRUE(base.usuario({"OPERADOR", "CERTA", 7, 0}));
        ASSERT_TRUE(base.empresa(1, 1, "01234"));
        ASSERT_TRUE(base.usuarioEmpresa(7, 1, 1, "S"));
        executa("insert into GER_MENU (MENU, DES_MENU, MENU_PAI, ATIVO) values (45010, 'Cadastros', 45009, 'S')");
        for (const auto &[codigo, formulario] : kFilhos) menu(codigo);
        menu(45062);
        // The DMS's dealers, as the sender and the collector use them.
        executa("update ZKB_PARAMETRO set ENVIAR_ORDERSERVICE = 'A', ENVIAR_PRAMELBOX = 'N', "
                "ENVIAR_ORDERSERVICEPARTS = 'U', DIRETORIO_LOG = '/var/log/qorv/integracao/01234', "
                "DIRETORIO_TRABALHO = '/var/lib/qorv/integracao/01234/trabalho', "
                "URL_OUVEX = 'http://servidor-dms.revenda01234.local:8080/QorvDms/Colektra.dll' "
                "where NUMERO_DN = '01234'");
        executa("insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, ENVIAR_ORDERSERVICE, DIRETORIO_LOG, "
                "URL_OUVEX) values (1, 2, '04321', 'L', '/var/log/qorv/integracao/04321', "
                "'http://servidor-dms.revenda04321.local:8080/QorvDms/Colektra.dll')");
        // Heartbeats, the log and the day's schedule, stamped with a date and a time.
        for (const char *servico : {"Integracao qxs_comando", "Monitor qxs_comando", "Colektra - Ouvex"})
            executa(QStringLiteral("insert into QXS_MONITOR (NUMERO_DN, SERVICO, DESCRICAO, DTR_STATUS, STATUS, "
                                   "VERSAO) values ('01234', '%1', 'Serviço %1 da revenda 01234', "
                                   "'2026-12-18 10:22:33', 'A', '1.3.0.12')")
                        .arg(QLatin1String(servico)));
        executa("insert into QXS_LOG (ID_SERVICO, ID_REGISTRO, NOME_REGISTRO, TIPO_SERVICO, NUMERO_DN, DATA_HORA, "
                "STATUS, ID_COMANDO, ID_DMS, CONVERSATION_ID, ENVIO_MANUAL) values ('WarrantyProcessing -> "
                "SetClaimStatus', '000123456', 'SETCLAIMSTATUS', 'C', '01234', '2026-12-18 10:22:33', 'N', "
                "4711, 'OS-000123456', 'a1b2c3d4-e5f6-4711-8899-aabbccddeeff', 'N')");
        executa("insert into QXS_AGENDA (CODIGO, PROCESSO, HORA_INICIAL, TIPO, QUANTIDADE_EXECUCOES, "
                "INTERVALO_MINUTOS, EXEC_DOM, EXEC_SEG, EXEC_TER, EXEC_QUA, EXEC_QUI, EXEC_SEX, EXEC_SAB) values "
                "(1, 'WAPSC', '2026-12-18 08:30:00', 'C', 48, 15, 'N', 'S', 'S', 'S', 'S', 'S', 'N')");
        executa("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO, STATUS) values (current_date + time '08:30:00', "
                "'WAPSC', 'S')");

        base.escreveArquivosConexao(pasta.path());
        const QString senha = pasta.write("senha", "certa\n");
        ::chmod(senha.toLocal8Bit().constData(), 0600);
        opcoes.pasta = pasta.path();
        opcoes.argumentos = {"operador", "@" + senha};
        opcoes.conexao = ServidorAjustor::opcoesConexao();
        registraFormularios(tabela);
        instalaJanelasAjustor();
    }
    void executa(const QString &comando) { ASSERT_TRUE(base.executa(comando)) << base.ultimoErro().toStdString(); }
    void menu(qint32 codigo) {
        ASSERT_TRUE(base.executa("insert into GER_MENU (MENU, DES_MENU, MENU_PAI, ATIVO) values (:M, :D, 45010, 'S')",
                                 {{"M", dataset::FieldType::Integer, db::Value(codigo)},
                                  {"D", dataset::FieldType::String, db::Value(QStringLiteral("Opção %1").arg(codigo))}}))
            << base.ultimoErro().toStdString();
    }
    // What the window shows once the events of the last action have run: its picture, grids and fields that
    // show their texts whole, buttons in Portuguese.
    static void confere(const QWidget &janela, const QString &nome) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(qxs::testing::saveScreenshot(nome, janela).isEmpty()) << nome.toStdString();
        EXPECT_TRUE(qxs::testing::noElidedGridText(janela)) << nome.toStdString();
        // "Open" runs the free query of the processes' form: the program's own caption of that button.
        EXPECT_TRUE(qxs::testing::noEnglishButtons(janela, {QStringLiteral("Open")})) << nome.toStdString();
        EXPECT_TRUE(qxs::testing::noClippedText(janela)) << nome.toStdString();
    }

    // Every page of the form's tabs (inner tabs too), as the operator opens them one by one: each page's
    // picture and checks; each tab shows its first page again afterwards.
    static bool dentroDeAba(const QWidget *w, const QWidget &raiz) {
        for (const QWidget *acima = w->parentWidget(); acima && acima != &raiz; acima = acima->parentWidget())
            if (qobject_cast<const QTabWidget *>(acima)) return true;
        return false;
    }
    static void abas(const QWidget &janela, QWidget &raiz, const QString &nome) {
        QList<QTabWidget *> guias;
        if (auto *propria = qobject_cast<QTabWidget *>(&raiz))
            guias << propria;  // a page that is a tab itself
        else
            for (QTabWidget *guia : raiz.findChildren<QTabWidget *>())
                if (!dentroDeAba(guia, raiz)) guias << guia;  // inner tabs: visited with their page
        for (QTabWidget *guia : guias) {
            for (int pagina = 0; pagina < guia->count(); ++pagina) {
                if (!guia->isTabEnabled(pagina) || !guia->isTabVisible(pagina)) continue;
                guia->setCurrentIndex(pagina);
                const QString aba = nome + QLatin1Char('_') + guia->objectName() + QString::number(pagina);
                if (pagina > 0) confere(janela, aba);
                abas(janela, *guia->widget(pagina), aba);
            }
            guia->setCurrentIndex(0);
        }
    }

    // The titles of the form's grids (those of kTitulos), once the grids show their sets.
    static void titulos(const QWidget &formulario, const QString &nome) {
        for (const Titulos &t : kTitulos) {
            if (nome != QLatin1String(t.formulario)) continue;
            const auto *g = formulario.findChild<widgets::DataGrid *>(QLatin1String(t.grade));
            ASSERT_NE(g, nullptr) << t.grade;
            QStringList vistos;
            for (int c = 0; c < g->columnCount(); ++c) vistos << g->columnTitle(c);
            EXPECT_EQ(vistos, t.titulos) << t.formulario << " " << t.grade;
        }
    }

    // A column that names its rows (a service, a trigger, an address) shows every value whole.
    static void colunaInteira(const QWidget &formulario, const char *grade, int coluna) {
        const auto *g = formulario.findChild<widgets::DataGrid *>(QLatin1String(grade));
        ASSERT_NE(g, nullptr) << grade;
        ASSERT_NE(g->model(), nullptr) << grade;
        for (int linha = 0; linha < g->model()->rowCount(); ++linha) {
            const QString texto = g->model()->index(linha, coluna).data().toString();
            EXPECT_LT(g->fontMetrics().horizontalAdvance(texto), g->columnWidth(coluna)) << grade << ": " << texto.toStdString();
        }
    }

    void percorreMenu(const QString &prefixo);

    ServidorAjustor base;
    qxs::testing::TempDir pasta;
    OpcoesAjustor opcoes;
    TabelaMenu tabela;
};

// Opens every form of the menu from the menu bar of a frame of the operator's screen, with its pictures
// named from the prefix, and checks what each shows.
void AjustorMenuCompleto::percorreMenu(const QString &prefixo) {
    TfrmMenuPrincipal janela(opcoes, tabela);
    janela.resize(kTelaOperador);
    janela.show();
    janela.FormShow();
    ASSERT_EQ(janela.inicio(), MenuPrincipalLogica::Inicio::Trabalhando);
    janela.resize(kTelaOperador);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));

    for (const auto &[codigo, formulario] : kFilhos) {
        SCOPED_TRACE(formulario);
        {
            RespostasRoteirizadas respostas;  // a form opens without any message
            if (codigo == 45072)
                respostas.janela(QStringLiteral("TfrmFiltroAgDia"),
                                 [&prefixo](JanelaModal &j) {  // today's runs
                                     TfrmFiltroAgDia dialogo(*std::any_cast<FiltroAgDiaLogica *>(j.logica));
                                     dialogo.show();
                                     EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
                                     confere(dialogo, prefixo + "TfrmFiltroAgDia");
                                     dialogo.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                                     return RespostaModal{dialogo.result() == QDialog::Accepted, {}, 0};
                                 });
            QAction *acao = janela.findChild<QAction *>(QStringLiteral("act%1").arg(codigo));
            ASSERT_NE(acao, nullptr);
            acao->trigger();
        }
        QMdiSubWindow *filho = janela.area()->activeSubWindow();
        ASSERT_NE(filho, nullptr);
        EXPECT_EQ(filho->objectName(), formulario);
        confere(janela, prefixo + QLatin1String(formulario));
        if (codigo == 45014) colunaInteira(*filho, "grdProcesso", 1);
        if (codigo == 45066) colunaInteira(*filho, "grdGatilhos", 0);
        if (codigo == 45016) {  // the services, and the addresses of the current one
            colunaInteira(*filho, "grdWS", 1);
            filho->findChild<QTabWidget *>(QStringLiteral("pgcWS"))->setCurrentIndex(2);
            confere(janela, prefixo + "TfrmWebServices_enderecos");
            colunaInteira(*filho, "grdWSDN", 1);
        }
        if (codigo == 45052) {  // the log's rows of a service, as the operator searches them
            auto *servico = filho->findChild<QComboBox *>(QStringLiteral("cbxServico"));
            ASSERT_NE(servico, nullptr);
            servico->setCurrentIndex(servico->findText(QStringLiteral("WarrantyProcessing -> SetClaimStatus")));
            RespostasRoteirizadas respostas;
            QTest::mouseClick(filho->findChild<QPushButton *>(QStringLiteral("btnProcurar")), Qt::LeftButton);
            confere(janela, prefixo + "TfrmMntLog_resultado");
        }
        titulos(*filho, QLatin1String(formulario));
        {
            RespostasRoteirizadas respostas;  // a page opens without any message
            abas(janela, *filho, prefixo + QLatin1String(formulario));
        }
        // Each grid that holds rows shows them, and all its columns.
        for (const widgets::DataGrid *grade : filho->findChildren<widgets::DataGrid *>()) {
            if (!grade->isVisible() || !grade->model() || grade->model()->rowCount() == 0) continue;
            EXPECT_GE(grade->viewport()->height(), grade->rowHeight(0)) << grade->objectName().toStdString();
            EXPECT_EQ(grade->horizontalScrollBar()->maximum(), 0) << grade->objectName().toStdString();
        }
        filho->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The service parameters' modal dialog, as the menu opens it.
    bool visto = false;
    QTimer::singleShot(0, &janela, [&visto, &prefixo] {
        QWidget *dialogo = QApplication::activeModalWidget();
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->objectName(), "frmParametrosSvc");
        confere(*dialogo, prefixo + "TfrmParametrosSvc");
        titulos(*dialogo, QStringLiteral("TfrmParametrosSvc"));
        visto = true;
        dialogo->close();
    });
    janela.findChild<QAction *>(QStringLiteral("act45062"))->trigger();
    EXPECT_TRUE(visto);
}

TEST_F(AjustorMenuCompleto, EveryFormOfTheMenuOpensAtASizeThatShowsItsData) {
    percorreMenu(QStringLiteral("ajustor_menu_"));
}

TEST_F(AjustorMenuCompleto, WithADisplaysLargerFontEveryFormStillShowsItsData) {
    const qxs::testing::ApplicationFont fonte(12);  // the VNC server's font
    percorreMenu(QStringLiteral("ajustor_menu_12pt_"));
}

}  // namespace
}  // namespace qxs::config
