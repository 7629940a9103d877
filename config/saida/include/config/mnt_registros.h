#pragma once

// The logic of the send-queue view `TfrmMntRegistros` ("Manutenção de Registros") and of the monitor table
// view `TfrmMntMonitor` ("Tabela de Monitoramento").

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "client/conexao_qxszk.h"
#include "dataset/client_data_set.h"

namespace qxs::config {

inline const QString kRegistrosSalvos = QStringLiteral("Registros salvos com sucesso.");
inline const QString kErroSalvarRegistros = QStringLiteral("Erro ao salvar os registros. ");
inline const QString kNenhumRegistroGravar = QStringLiteral("Não há nenhum registro para gravar.");

// The list "Tabela": its entries, and the queue table of each. The table of a search comes only from here.
QStringList entradasTabelaFila();
QString tabelaDaEntrada(int indice);  // empty for an index outside the list

struct FiltroFila {
    QDate dataInicial{};  // with dataFinal: DTA_CONTATO from the first day to the last day plus one day
    QDate dataFinal{};
    QString contato{};     // CONTATO starts with it
    QString idRegistro{};  // ID_ORDENV starts with it
};

client::ComandoSql consultaFila(const QString &tabela, const FiltroFila &filtro);

class MntRegistrosLogica {
public:
    explicit MntRegistrosLogica(client::TdmConexaoQxSZK &conexao);

    // The table chosen in "Tabela" (cbxTabelaClick); "&Procurar" is enabled once one is chosen.
    void cbxTabelaClick(int indice);
    bool podeProcurar() const { return !sPvTabela.isEmpty(); }
    // "&Procurar": every column of the chosen table; the grid's columns come from the result.
    bool btnProcurarClick(const FiltroFila &filtro);
    // "Gravar": the unsaved changes to the chosen table. A row changed by someone else since it was read is
    // refused with the server's text and the edits stay.
    bool btnGravarClick();
    // "Cancelar": the unsaved changes dropped and the search run again.
    bool btnCancelarClick();

    QString sPvTabela;
    std::unique_ptr<dataset::ClientDataSet> cdsPvCadastro;

private:
    client::TdmConexaoQxSZK &conexao_;
    FiltroFila ultimoFiltro_;
};

class MntMonitorLogica {
public:
    explicit MntMonitorLogica(client::TdmConexaoQxSZK &conexao);
    // FormShow and the navigator's refresh: the rows of QXS_MONITOR with their stored STATUS, by NUMERO_DN; a
    // deletion is written at once (a refused one comes back with "Erro ao gravar registro. " + the server's
    // text).
    bool CarregaMonitor();

    std::unique_ptr<dataset::ClientDataSet> cdsPvMonitor;

private:
    client::TdmConexaoQxSZK &conexao_;
};

}  // namespace qxs::config
