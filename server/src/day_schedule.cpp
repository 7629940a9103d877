/*
 * Works out when a scheduled process runs today, in whole milliseconds since midnight so that
 * repeated additions do not gather fractional error.
 */
#include "server/day_schedule.h"

#include <algorithm>
#include <cmath>

namespace qxs::server {

namespace {

constexpr qint64 kMsPorDia = 86'400'000;
constexpr qint64 kUltimoInicio = (23 * 3600 + 50 * 60 + 1) * 1000;  // 23:50:01

qint64 msDoDia(rtl::DateTime valor) {
    // Rounding can reach 86,400,000; the remainder turns that into 0.
    return std::llround(std::fabs(rtl::timeOf(valor)) * double(kMsPorDia)) % kMsPorDia;
}

}  // namespace

bool rodaNoDia(const AgendaProcesso &agenda, rtl::DateTime agora) {
    return agenda.diasSemana[std::size_t(rtl::dayOfWeek(agora) - 1)].trimmed() == QLatin1String("S");
}

std::vector<rtl::DateTime> execucoesDoDia(const AgendaProcesso &agenda, rtl::DateTime agora) {
    const int execucoes =
        agenda.tipo == QLatin1String("F") ? agenda.quantidadeExecucoes : kExecucoesRepetidas;
    const qint64 intervalo = qint64(std::max(agenda.intervaloMinutos, kIntervaloMinimoMinutos)) * 60'000;
    const qint64 limite = msDoDia(agora);
    std::vector<rtl::DateTime> horas;
    qint64 hora = msDoDia(agenda.horaInicial);
    for (int i = 0; i < execucoes; ++i) {
        // Past slots still use up a turn: from 08:00, three runs 60 minutes apart, at 08:30 only
        // 09:00 and 10:00 are returned.
        if (hora > limite) horas.push_back(double(hora) / double(kMsPorDia));
        if (i + 1 < execucoes) {
            hora += intervalo;
            if (hora >= kMsPorDia || hora > kUltimoInicio) break;
        }
    }
    return horas;
}

}  // namespace qxs::server
