/*
 * Lets the user search and edit the rows of one sending queue table, and loads the monitor list. A
 * table is chosen by its position in kTabelasFila, btnProcurarClick loads its rows under a filter,
 * and btnGravarClick or btnCancelarClick then ends the edits. The chosen table, the loaded rows
 * and the last filter are the state those steps share.
 */
#include "config/mnt_registros.h"

#include <array>
#include <utility>

#include "config/consulta_parametros.h"
#include "config/filtro_consulta.h"
#include "config/mensagens.h"

namespace qxs::config {

namespace {

using utility::TipoDialogo;

// The position in this array is the index tabelaDaEntrada receives, so the list shown must keep
// the order of entradasTabelaFila.
const std::array<std::pair<const char *, const char *>, 3> kTabelasFila = {{
    {"Vantel / Travena / Mirok", "QXS_ORDER_ENV"},
    {"Pelq/2   -> ProcessOrder", "QXS_WARRANTY_ENV"},
    {"Pelq/2   -> ProcessOrder/SetClaimStatus", "QXS_WARRANTY_DELSET"},
}};

const QString kMonitor = QStringLiteral(
    "select NUMERO_DN, SERVICO, DESCRICAO, DTR_STATUS, STATUS from QXS_MONITOR order by NUMERO_DN");

}  // namespace

QStringList entradasTabelaFila() {
    QStringList entradas;
    for (const auto &[entrada, tabela] : kTabelasFila) entradas.append(QString::fromUtf8(entrada));
    return entradas;
}

QString tabelaDaEntrada(int indice) {
    // An index outside the list, such as -1 for no selection, gives an empty name, which
    // btnProcurarClick refuses.
    if (indice < 0 || std::size_t(indice) >= kTabelasFila.size()) return {};
    return QString::fromLatin1(kTabelasFila[std::size_t(indice)].second);
}

client::ComandoSql consultaFila(const QString &tabela, const FiltroFila &filtro) {
    CondicoesConsulta condicoes;
    condicoes.entre(QStringLiteral("DTA_CONTATO"), filtro.dataInicial, filtro.dataFinal, 1.0);
    // CONTATO is a number in two of the tables and ID_ORDENV in all three: compared as texts.
    condicoes.prefixo(QStringLiteral("cast(CONTATO as varchar(20))"), QStringLiteral("CONTATO"),
                      filtro.contato);
    condicoes.prefixo(QStringLiteral("cast(ID_ORDENV as varchar(20))"), QStringLiteral("ID_ORDENV"),
                      filtro.idRegistro);
    return {QStringLiteral("select * from ") + tabela + condicoes.where(), condicoes.parametros()};
}

MntRegistrosLogica::MntRegistrosLogica(client::TdmConexaoQxSZK &conexao) : conexao_(conexao) {}

void MntRegistrosLogica::cbxTabelaClick(int indice) {
    // A new choice needs a new search before saving, because btnGravarClick writes the loaded rows
    // to the table chosen last.
    sPvTabela = tabelaDaEntrada(indice);
}

bool MntRegistrosLogica::btnProcurarClick(const FiltroFila &filtro) {
    if (sPvTabela.isEmpty()) return false;
    cdsPvCadastro.reset();
    // Kept for btnCancelarClick, which repeats the search with it.
    ultimoFiltro_ = filtro;
    const client::ComandoSql consulta = consultaFila(sPvTabela, filtro);
    if (RetornaDatasetParametros(conexao_, cdsPvCadastro, consulta.comando, consulta.parametros)) return true;
    mostraMensagem(TipoDialogo::Erro, conexao_.GetMensagemErro());
    return false;
}

bool MntRegistrosLogica::btnGravarClick() {
    if (!cdsPvCadastro) return false;
    // A row still being edited is posted first, so that it is counted and saved with the others.
    if (cdsPvCadastro->state() != dataset::DataSetState::Browse) cdsPvCadastro->post();
    // Nothing to save returns false as well, with an information dialog instead of an error.
    if (cdsPvCadastro->changeCount() == 0) {
        mostraMensagem(TipoDialogo::Informacao, kNenhumRegistroGravar);
        return false;
    }
    if (conexao_.ApplyUpdatesMem(*cdsPvCadastro, sPvTabela, 0)) {
        mostraMensagem(TipoDialogo::Informacao, kRegistrosSalvos);
        return true;
    }
    mostraMensagem(TipoDialogo::Erro, kErroSalvarRegistros + conexao_.GetMensagemErro());
    return false;
}

bool MntRegistrosLogica::btnCancelarClick() {
    if (!cdsPvCadastro) return false;
    // The open edit is dropped before the posted changes are undone. The rows are then read again,
    // so the result returned is that of the search, not of the cancelling.
    if (cdsPvCadastro->state() != dataset::DataSetState::Browse) cdsPvCadastro->cancel();
    cdsPvCadastro->cancelUpdates();
    return btnProcurarClick(ultimoFiltro_);
}

MntMonitorLogica::MntMonitorLogica(client::TdmConexaoQxSZK &conexao) : conexao_(conexao) {}

bool MntMonitorLogica::CarregaMonitor() {
    cdsPvMonitor.reset();
    if (!conexao_.RetornaDataset(cdsPvMonitor, kMonitor, QStringLiteral("QXS_MONITOR"))) {
        mostraMensagem(TipoDialogo::Erro, conexao_.GetMensagemErro());
        return false;
    }
    cdsPvMonitor->setIndexFieldNames(QStringLiteral("NUMERO_DN"));
    return true;
}

}  // namespace qxs::config
