#pragma once

// The day schedule built from the process schedules (QXS_AGENDA) for one day: which schedules run on the
// day's weekday and at which times of day their runs fall. A fixed schedule ('F') runs
// QUANTIDADE_EXECUCOES times, any other type 800 times; runs are INTERVALO_MINUTOS apart (at least 2),
// from HORA_INICIAL on, and the series stops when the next run would pass midnight or 23:50:01. Only the
// runs later than the current time of day are kept.

#include <QString>
#include <array>
#include <vector>

#include "rtl/datetime.h"

namespace qxs::server {

inline constexpr int kExecucoesRepetidas = 800;
inline constexpr int kIntervaloMinimoMinutos = 2;

// The weekday columns, Sunday first.
inline constexpr std::array<const char *, 7> kColunasDiaSemana{"EXEC_DOM", "EXEC_SEG", "EXEC_TER", "EXEC_QUA",
                                                               "EXEC_QUI", "EXEC_SEX", "EXEC_SAB"};

struct AgendaProcesso {
    QString tipo;
    int quantidadeExecucoes = 0;
    int intervaloMinutos = 0;
    rtl::DateTime horaInicial = 0;      // only its time of day counts
    std::array<QString, 7> diasSemana;  // 'S' runs, Sunday first
};

// Whether the schedule runs on the weekday of `agora`.
bool rodaNoDia(const AgendaProcesso &agenda, rtl::DateTime agora);

// The times of day (as date-time fractions, no date) of the runs later than the time of day of `agora`.
std::vector<rtl::DateTime> execucoesDoDia(const AgendaProcesso &agenda, rtl::DateTime agora);

}  // namespace qxs::server
