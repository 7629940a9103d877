#pragma once

// The logic of the schedule forms: the schedule editor `TfrmAgenda` ("Agenda de Processos"), the exception
// editor `TfrmExcecoesAgenda` ("Exceções da Agenda de Processos") and the day's agenda view `TfrmAgendaDia`
// ("Agenda Diária") with its filter `TfrmFiltroAgDia` ("Selecione"). They work on the engine module's editor
// sets, which save each post and delete, refuse a changed schedule row and give an exception without process
// to '<TODOS>'. The schedule is kept and shown here; no program runs it.

#include <QDate>
#include <QString>
#include <optional>

#include "client/conexao_qxszk.h"
#include "services/sv_col_exp.h"

namespace qxs::config {

inline const QString kErroIntervaloAgenda = QStringLiteral("O intervalo deve estar entre 2 e 1380 minutos.");
inline const QString kErroExecucoesAgenda =
    QStringLiteral("A quantidade de execuções deve estar entre 0 e 715.");
inline const QString kProcessoTodos = QStringLiteral("<TODOS>");

// The limits of a schedule row: the first broken one's message, or nullopt.
std::optional<QString> limitesAgenda(qint64 intervaloMinutos, qint64 quantidadeExecucoes);

class AgendaLogica {
public:
    explicit AgendaLogica(services::TdmSvColExp &modulo);
    ~AgendaLogica();
    AgendaLogica(const AgendaLogica &) = delete;
    AgendaLogica &operator=(const AgendaLogica &) = delete;

    // FormShow: the process list, then the schedule; a post also checks the limits (error dialog, post
    // abandoned).
    void FormShow();
    // FormClose: both sets closed and the post rule of the module put back.
    void FormClose();

private:
    services::TdmSvColExp &modulo_;
    std::function<std::optional<QString>(dataset::ClientDataSet &)> regraModulo_;
    bool aberta_ = false;
};

class ExcecoesAgendaLogica {
public:
    explicit ExcecoesAgendaLogica(services::TdmSvColExp &modulo) : modulo_(modulo) {}
    // FormShow: every process (with '<TODOS>', by description), then the exceptions.
    void FormShow();
    void FormClose();

private:
    services::TdmSvColExp &modulo_;
};

// What the filter dialog gives: the period and the chosen process (`sPbProcSel`, empty when none).
struct FiltroAgDia {
    QDate dataInicial{};
    QDate dataFinal{};
    QString sPbProcSel{};
};

// The agenda's statement: the day-schedule rows with their process's description; with a filter, the period
// from the first day at 00:00:00 to the last day plus 0.9999 of a day, and the process unless it is empty or
// '<TODOS>', all bound.
client::ComandoSql consultaAgendaDia(const std::optional<FiltroAgDia> &filtro);

class AgendaDiaLogica {
public:
    explicit AgendaDiaLogica(services::TdmSvColExp &modulo) : modulo_(modulo) {}
    // FormShow after the filter dialog: its filter on OK, nullopt on Cancel (every row).
    void FormShow(const std::optional<FiltroAgDia> &filtro);
    // The navigator's refresh: the same statement again.
    void Atualiza();
    void FormClose();
    dataset::ClientDataSet &cdsAgDia() { return modulo_.cdsAgDia; }

private:
    services::TdmSvColExp &modulo_;
};

}  // namespace qxs::config
