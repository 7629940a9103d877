/*
 * Moves dates by months, years or within the week, measures distances in months, and finds day
 * numbers and month ends. The date-time functions split the value into a Momento, change the
 * calendar fields and encode it again, while the text functions cut year and month by character
 * position or by the date separator. The month movers check the resulting year against rtl's
 * limits and raise EConvertError outside them.
 */
#include "utility/date_arithmetic.h"

#include <QStringList>
#include <algorithm>

#include "date_pieces.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/format_settings.h"
#include "rtl/text.h"
#include "utility/date_texts.h"

namespace qxs::utility {

using pieces::doisDigitos;
using pieces::separadorData;

namespace {

// Counts for a common year; dataJuliana adds the leap day itself.
const int kDiasAntesDoMes[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

const QStringList kDiasPortugues = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
const QStringList kDiasEspanhol = {"Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado"};

struct Momento {
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

Momento decodifica(rtl::DateTime valor) {
    Momento m;
    rtl::decodeDateTime(valor, m.ano, m.mes, m.dia, m.hora, m.minuto, m.segundo, m.milissegundo);
    return m;
}

void confereAno(qint64 ano) {
    if (ano < rtl::kMinYear || ano > rtl::kMaxYear)
        throw rtl::EConvertError(QStringLiteral("Ano %1 fora da faixa de 1 a 9999").arg(ano));
}

// The same time of day on another date.
rtl::DateTime noDia(const Momento &m, int ano, int mes, int dia) {
    return rtl::encodeDateTime(ano, mes, dia, m.hora, m.minuto, m.segundo, m.milissegundo);
}

// Works in 64 bits so that somaAno can multiply any int by 12 without overflow; the year is
// range-checked before it is narrowed back to int.
rtl::DateTime moveMeses(rtl::DateTime data, qint64 meses) {
    const Momento m = decodifica(data);
    const int direcao = meses >= 0 ? 1 : -1;
    qint64 ano = m.ano + meses / 12;
    qint64 mes = m.mes + meses % 12;
    // Division truncates toward zero, so the rest has the sign of meses and one correction of 12
    // is enough: January minus 2 gives month -1, which becomes November of the year before.
    if (mes < 1 || mes > 12) {
        ano += direcao;
        mes -= 12 * direcao;
    }
    confereAno(ano);
    const int diasNoMes = rtl::daysInMonth(int(ano), int(mes));
    int dia = std::min(m.dia, diasNoMes);
    // Going back from the 30th or 31st, or from February 28 or 29, lands on the last day of the
    // target month: April 30 minus one month is March 31. Going forward the day is just capped, so
    // April 30 plus one month is May 30.
    const bool fimDoMes = m.mes == 2 ? (dia == 28 || dia == 29) : (dia == 30 || dia == 31);
    if (direcao < 0 && fimDoMes) dia = diasNoMes;
    return noDia(m, int(ano), int(mes), dia);
}

// The date moved by whole days to the weekday that dias(weekday of the date, 1 = Sunday) says, time of day
// kept.
template <typename Dias>
rtl::DateTime moveNaSemana(rtl::DateTime data, Dias dias) {
    const Momento m = decodifica(data);
    const rtl::DateTime diaInteiro = rtl::encodeDate(m.ano, m.mes, m.dia);
    int ano, mes, dia;
    // The shift is applied to the date without its time; noDia then puts the original time back.
    rtl::decodeDate(diaInteiro + dias(rtl::dayOfWeek(diaInteiro)), ano, mes, dia);
    return noDia(m, ano, mes, dia);
}

int mesesDe(const QString &anoMes) {
    return rtl::strToInt(rtl::copy(anoMes, 1, 4)) * 12 + rtl::strToInt(rtl::copy(anoMes, 5, 2));
}

}  // namespace

bool anoBissexto(int ano) {
    return rtl::isLeapYear(ano);
}

rtl::DateTime somaMes(rtl::DateTime data, int meses) {
    return moveMeses(data, meses);
}

rtl::DateTime somaAno(rtl::DateTime data, int anos) {
    return moveMeses(data, qint64(anos) * 12);
}

QString somaMesAnoMes(const QString &anoMes, int meses) {
    qint64 ano = rtl::strToInt(rtl::copy(anoMes, 1, 4));
    qint64 mes = rtl::strToInt(rtl::copy(anoMes, 5, 2));
    qint64 passos = meses;
    // One step at a time, a month outside 1..12 moves by one without changing the year until it comes to 1
    // (forward) or to 12 (back); from there the steps run through the calendar.
    if (passos > 0 && mes < 1) {
        const qint64 ate1 = std::min(passos, 1 - mes);
        mes += ate1;
        passos -= ate1;
    }
    if (passos < 0 && mes > 12) {
        const qint64 ate12 = std::min(-passos, mes - 12);
        mes -= ate12;
        passos += ate12;
    }
    if (mes >= 1 && mes <= 12) {
        // Months are counted from zero so that division yields the year: "202311" plus 3 gives
        // 24289, that is year 2024 with rest 1, hence "202402". The negative branch rounds down,
        // which keeps the month in 1..12.
        const qint64 total = ano * 12 + (mes - 1) + passos;
        ano = total >= 0 ? total / 12 : -((-total + 11) / 12);
        mes = total - ano * 12 + 1;
    } else {
        mes += passos;
    }
    confereAno(ano);
    return QString::number(ano) + doisDigitos(mes);
}

// Positive when a is the later month, whereas difAnoMes is positive when b is. Days do not count,
// so January 31 and February 1 are one month apart.
int difMes(rtl::DateTime a, rtl::DateTime b) {
    const Momento ma = decodifica(a), mb = decodifica(b);
    return (ma.ano * 12 + ma.mes) - (mb.ano * 12 + mb.mes);
}

int difAnoMes(const QString &a, const QString &b) {
    return mesesDe(b) - mesesDe(a);
}

int dataJuliana(rtl::DateTime data) {
    const Momento m = decodifica(data);
    // The leap day follows the plain every-fourth-year rule, the same one juliano uses for the
    // years before; both must agree or juliano would skip or repeat a number at a year's end.
    // March 1 gives 60 in 2023 and 61 in 2024.
    return m.dia + kDiasAntesDoMes[m.mes - 1] + (m.ano % 4 == 0 && m.mes > 2 ? 1 : 0);
}

int juliano(rtl::DateTime data) {
    const int ano = decodifica(data).ano;
    return (ano - 1) * 365 + (ano - 1) / 4 + dataJuliana(data);
}

QString diaSemana(rtl::DateTime data, int idioma) {
    // dayOfWeek counts from 1 = Sunday, the tables from 0. An idioma other than 1 or 2 gives an
    // empty text.
    const int dia = rtl::dayOfWeek(data) - 1;
    if (idioma == 1) return kDiasPortugues.at(dia);
    if (idioma == 2) return kDiasEspanhol.at(dia);
    return {};
}

// Keeps the time of day, unlike primeiroDiaTdt, which returns the bare date.
rtl::DateTime ultimoDiaTdt(rtl::DateTime data) {
    const Momento m = decodifica(data);
    return noDia(m, m.ano, m.mes, rtl::daysInMonth(m.ano, m.mes));
}

QString ultimoDiaStr(const QString &data) {
    const QString sep = separadorData();
    const int ultimo = rtl::lastDelimiter(sep, data);
    QString texto = data;
    const QString ano = rtl::from(data, ultimo + 1);
    // The century is written into the text before parsing, so a two-digit year follows the fixed
    // split at 50 rather than the parser's own reading.
    if (rtl::strToInt(ano) < 100) texto = rtl::copy(data, 1, ultimo) + pieces::seculoFixo(ano);
    int a, m, d;
    rtl::decodeDate(rtl::strToDate(texto), a, m, d);
    return doisDigitos(rtl::daysInMonth(a, m)) + sep + doisDigitos(m) + sep +
           QStringLiteral("%1").arg(a, 4, 10, QLatin1Char('0'));
}

rtl::DateTime primeiroDiaTdt(rtl::DateTime data) {
    const Momento m = decodifica(data);
    return rtl::encodeDate(m.ano, m.mes, 1);
}

rtl::DateTime primeiroDiaMes(rtl::DateTime data) {
    return primeiroDiaTdt(data);
}

QString primeiroDiaStr(const QString &data) {
    return QStringLiteral("01") + separadorData() + dmaPMa(data);
}

rtl::DateTime primDiaSem(rtl::DateTime data) {
    // Sunday is day 1 and Saturday day 7, so a Wednesday (4) moves by -3 here and by +3 in
    // ultDiaSem.
    return moveNaSemana(data, [](int diaDaSemana) { return 1 - diaDaSemana; });
}

rtl::DateTime ultDiaSem(rtl::DateTime data) {
    return moveNaSemana(data, [](int diaDaSemana) { return 7 - diaDaSemana; });
}

}  // namespace qxs::utility
