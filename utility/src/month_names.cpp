/*
 * Converts between month numbers and Portuguese or Spanish names, and between times and texts or
 * decimal numbers. Month texts are cut at fixed positions and looked up in twelve-entry tables
 * ordered from January, with the month number less one as index. The functions differ in what they
 * do with an unknown month or language: some keep the digits, others return an empty text or a
 * default. Number parsing is left to rtl, which raises on bad text.
 */
#include "utility/month_names.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "date_pieces.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/float_format.h"
#include "rtl/format_settings.h"
#include "rtl/text.h"
#include "utility/date_texts.h"

namespace qxs::utility {

using pieces::doisDigitos;

namespace {

const QStringList kCurtosPortugues = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                      "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
// Searched by mesAnoPAm after upper-casing its input, so entries must stay in capitals to be
// found.
const QStringList kCurtosPortuguesMaiusculos = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                                "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const QStringList kCurtosEspanholMaiusculos = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                               "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
const QStringList kCompletosPortugues = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                         "Maio",     "Junho",     "Julho",    "Agosto",
                                         "Setembro", "Outubro",   "Novembro", "Dezembro"};
const QStringList kCompletosEspanhol = {"Enero",      "Febrero", "Marzo",     "Abril",
                                        "Mayo",       "Junio",   "Julio",     "Agosto",
                                        "Septiembre", "Octubre", "Noviembre", "Diciembre"};

bool mesValido(int mes) {
    return mes >= 1 && mes <= 12;
}

// The name of the month in the table, or the month's own characters for a number outside 1..12.
QString nomeOuCaracteres(const QStringList *tabela, const QString &caracteres) {
    // Parsed even when there is no table, so a month that is not a number raises in any language.
    const int mes = rtl::strToInt(caracteres);
    return tabela != nullptr && mesValido(mes) ? tabela->at(mes - 1) : caracteres;
}

qint64 milissegundos(rtl::DateTime momento) {
    int ano, mes, dia, hora, minuto, segundo, milissegundo;
    rtl::decodeDateTime(momento, ano, mes, dia, hora, minuto, segundo, milissegundo);
    // Rebuilt from decoded fields as whole milliseconds, so subtracting two moments is exact
    // integer arithmetic, free of the rounding of fractional days.
    const qint64 dias = qint64(rtl::encodeDate(ano, mes, dia));
    return dias * 86400000 + ((qint64(hora) * 60 + minuto) * 60 + segundo) * 1000 + milissegundo;
}

}  // namespace

QString amPMesAno(const QString &anoMes) {
    const QString ano = rtl::copy(anoMes, 1, 4);
    // Called just for its exception: a year that is not a number is rejected, though the text
    // itself is used below.
    rtl::strToInt(ano);
    return nomeOuCaracteres(&kCurtosPortugues, rtl::copy(anoMes, 5, 2)) + QLatin1Char(' ') + ano;
}

QString maPMesAno(const QString &mesAno) {
    const bool temSeparador = mesAno.contains(rtl::formatSettings().dateSeparator);
    // With a separator the year starts one character later: "03/2024" and "032024" both give "Mar
    // 2024".
    const QString ano = rtl::copy(mesAno, temSeparador ? 4 : 3, 4);
    rtl::strToInt(ano);
    return nomeOuCaracteres(&kCurtosPortugues, rtl::copy(mesAno, 1, 2)) + QLatin1Char(' ') + ano;
}

QString amPMesAnoO(const QString &anoMes, int idioma) {
    const QString mes = rtl::copy(anoMes, 5, 2);
    if (mes.isEmpty()) return {};
    const QString ano = rtl::copy(anoMes, 1, 4);
    rtl::strToInt(ano);
    // An idioma other than 1 or 2 has no table, so the month stays in digits. mesPMesExt3Pos and
    // descMes instead treat anything but 1 as Spanish.
    const QStringList *tabela = idioma == 1   ? &kCompletosPortugues
                                : idioma == 2 ? &kCompletosEspanhol
                                              : nullptr;
    return nomeOuCaracteres(tabela, mes) + QLatin1Char(' ') + ano;
}

QString mesPMesExt3Pos(const QString &mes, int idioma) {
    const int numero = rtl::strToInt(mes);
    if (!mesValido(numero)) return {};
    return (idioma == 1 ? kCurtosPortuguesMaiusculos : kCurtosEspanholMaiusculos).at(numero - 1);
}

QString descMes(int mes, int idioma) {
    if (!mesValido(mes)) return {};
    return (idioma == 1 ? kCompletosPortugues : kCompletosEspanhol).at(mes - 1);
}

int retornaMes(const QString &nome) {
    const qsizetype i = kCurtosPortugues.indexOf(nome);
    // The match is case-sensitive, and an unknown name gives 1, the same as "Jan".
    return i < 0 ? 1 : int(i) + 1;
}

QString mesAnoPAm(const QString &mesAno, int idioma) {
    QString ano = rtl::copy(mesAno, 5, 4);
    const int valor = rtl::strToInt(ano);
    // Expects three letters, one character of any kind, then the year: "mar/24" in Portuguese
    // gives "202403". The century is put before the year as typed.
    if (valor < 100) ano = (valor >= 50 ? QStringLiteral("19") : QStringLiteral("20")) + ano;
    const QString nome = rtl::trim(rtl::upperAscii(rtl::copy(mesAno, 1, 3)));
    const QStringList *tabela = idioma == 1   ? &kCurtosPortuguesMaiusculos
                                : idioma == 2 ? &kCurtosEspanholMaiusculos
                                              : nullptr;
    const qsizetype i = tabela != nullptr ? tabela->indexOf(nome) : -1;
    return i < 0 ? QString() : ano + doisDigitos(i + 1);
}

QString mesAnoPDma(const QString &mesAno) {
    // An unknown month makes mesAnoPAm return an empty text, which amPDma passes on as empty.
    return amPDma(mesAnoPAm(mesAno, 1));
}

QString segPHms(const QString &segundos) {
    const int total = rtl::strToInt(segundos);
    if (total < 0)
        throw rtl::EConvertError(QStringLiteral("'%1' não é uma quantidade de segundos").arg(segundos));
    // Hours are not wrapped at a day: 90061 seconds give "25:01:01".
    return doisDigitos(total / 3600) + QLatin1Char(':') + doisDigitos(total % 3600 / 60) + QLatin1Char(':') +
           doisDigitos(total % 60);
}

rtl::DateTime floatToTime(double horasMinutos) {
    const QString texto = rtl::floatToStr(horasMinutos);
    const qsizetype virgula =
        std::find_if(texto.begin(), texto.end(),
                     [](QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }) -
        texto.begin();
    // Without a separator virgula equals the text's length, so the hours take it all and the
    // minutes come out empty, to be filled with "00".
    QString horas = texto.left(virgula);
    QString minutos = texto.mid(virgula + 1);
    minutos.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    int valor = 0;
    if (horas.isEmpty())
        horas = QStringLiteral("00");
    else if (rtl::tryStrToInt(horas, valor) && valor < 10)
        horas.prepend(QLatin1Char('0'));
    if (minutos.isEmpty())
        minutos = QStringLiteral("00");
    else if (minutos.size() == 1)
        minutos += QLatin1Char('0');
    return rtl::strToTime(horas + QLatin1Char(':') + minutos);
}

double timeToFloat(rtl::DateTime hora) {
    const QString texto = rtl::timeToStr(hora);
    // Reads hour and minute at fixed positions, so timeToStr must print a two-digit hour. The
    // process's decimal separator is used because strToFloat reads the text back: 09:30 gives 9.3.
    return rtl::strToFloat(rtl::copy(texto, 1, 2) + rtl::formatSettings().decimalSeparator +
                           rtl::copy(texto, 4, 2));
}

QString duracaoHMS(rtl::DateTime a, rtl::DateTime b) {
    // The absolute value makes the order of the arguments irrelevant; a remainder below one second
    // is dropped.
    const qint64 segundos = std::llabs(milissegundos(a) - milissegundos(b)) / 1000;
    const qint64 horas = segundos / 3600, minutos = segundos % 3600 / 60, resto = segundos % 60;
    QString texto;
    // Hours may exceed 24 and zero parts are left out. Each part brings a leading space, so 3605
    // seconds give " 1 h 5 s", while a duration under one second gives "0" without a space.
    if (horas > 0) texto += QStringLiteral(" %1 h").arg(horas);
    if (minutos > 0) texto += QStringLiteral(" %1 m").arg(minutos);
    if (resto > 0) texto += QStringLiteral(" %1 s").arg(resto);
    return texto.isEmpty() ? QStringLiteral("0") : texto;
}

}  // namespace qxs::utility
