/*
 * Converts dates between date-time values, numbers and texts in several field orders. Values are
 * decoded into fields and joined; texts with separators are first cut into Pecas, and compact
 * texts are cut at fixed character positions. Separators come from the process's format settings
 * at the time of the call, except where a literal is used. Short years are completed in one of two
 * ways, completaA or completaB, which differ for one and three digits.
 */
#include "utility/date_texts.h"

#include "date_pieces.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/format_settings.h"
#include "rtl/text.h"

namespace qxs::utility {

using pieces::doisDigitos;
using pieces::separadorData;

namespace {

struct Data {
    int ano = 0, mes = 0, dia = 0;
};

Data decodifica(rtl::DateTime valor) {
    Data d;
    rtl::decodeDate(valor, d.ano, d.mes, d.dia);
    return d;
}

// Split 1: the pieces closed by the first and second separator, and the piece after the last one.
struct Pecas {
    QString primeira, segunda, ultima;
};

// A text without separators ends up whole in ultima. Beyond the second separator, pieces between
// separators are dropped and the last one still wins.
Pecas divideSemSeparador(const QString &texto) {
    const QChar separador = rtl::formatSettings().dateSeparator;
    Pecas p;
    int fechadas = 0;
    QString atual;
    for (const QChar c : texto) {
        if (c != separador) {
            atual += c;
            continue;
        }
        ++fechadas;
        if (fechadas == 1) p.primeira = atual;
        if (fechadas == 2) p.segunda = atual;
        atual.clear();
    }
    p.ultima = atual;
    return p;
}

// Split 2: the first three pieces, each with the separator that closes it.
Pecas divideComSeparador(const QString &texto) {
    const QChar separador = rtl::formatSettings().dateSeparator;
    QString pecas[3];
    int fechadas = 0;
    QString atual;
    for (qsizetype i = 0; i < texto.size() && fechadas < 3; ++i) {
        atual += texto.at(i);
        // The end of the text also closes a piece, which then carries no separator: "3/15/2024"
        // becomes "3/", "15/" and "2024" when the separator is a slash. A fourth piece is ignored.
        if (texto.at(i) == separador || i == texto.size() - 1) {
            pecas[fechadas++] = atual;
            atual.clear();
        }
    }
    return Pecas{pecas[0], pecas[1], pecas[2]};
}

QString zeroAFrente(const QString &peca) {
    return peca.size() == 1 ? QStringLiteral("0") + peca : peca;
}

// One digit is padded first, so "5" becomes "05" and then "2005". An empty text or one of three or
// more digits passes unchanged.
QString completaA(const QString &ano) {
    const QString dois = zeroAFrente(ano);
    return dois.size() == 2 ? pieces::seculoFixo(dois) : dois;
}

// Fills in missing digits from the current year, so the result depends on the clock: during 2024,
// "3" becomes "2023" and "019" becomes "2019". Two digits use the fixed century split instead;
// other lengths, including empty, pass unchanged.
QString completaB(const QString &ano) {
    const QString atual = QString::number(decodifica(rtl::now()).ano);
    switch (ano.size()) {
        case 1:
            return rtl::copy(atual, 1, 3) + ano;
        case 2:
            return pieces::seculoFixo(ano);
        case 3:
            return rtl::copy(atual, 1, 1) + ano;
        default:
            return ano;
    }
}

// Stands in for an empty text in mdaPData, amPData and amdPData, so callers get a real date and no
// exception.
const rtl::DateTime kPrimeiroDe1900 = rtl::encodeDate(1900, 1, 1);

}  // namespace

// ---- From a date-time

QString dmaPDma(rtl::DateTime data) {
    const Data d = decodifica(data);
    return doisDigitos(d.dia) + doisDigitos(d.mes) + QString::number(pieces::anoCompleto(d.ano));
}

// Writes the year as decoded, while dmaPDma, dataPAm and dataPMa pass it through anoCompleto,
// which moves years below 100 into 1950..2049.
QString dataPMda(rtl::DateTime data) {
    const Data d = decodifica(data);
    const QString sep = separadorData();
    return doisDigitos(d.mes) + sep + doisDigitos(d.dia) + sep + QString::number(d.ano);
}

QString dataPMdaHms(rtl::DateTime data) {
    int ano, mes, dia, hora, minuto, segundo, milissegundo;
    rtl::decodeDateTime(data, ano, mes, dia, hora, minuto, segundo, milissegundo);
    const QString sep = separadorData();
    const QString texto = doisDigitos(mes) + sep + doisDigitos(dia) + sep + QString::number(ano);
    // Exact midnight is written as a bare date. One millisecond later the time appears, as
    // 00:00:00, because milliseconds are tested but not written.
    if (hora == 0 && minuto == 0 && segundo == 0 && milissegundo == 0) return texto;
    const QString tsep(rtl::formatSettings().timeSeparator);
    return texto + QLatin1Char(' ') + doisDigitos(hora) + tsep + doisDigitos(minuto) + tsep +
           doisDigitos(segundo);
}

QString dataPAm(rtl::DateTime data) {
    const Data d = decodifica(data);
    return QString::number(pieces::anoCompleto(d.ano)) + doisDigitos(d.mes);
}

int dataPAmInt(rtl::DateTime data) {
    return rtl::strToInt(dataPAm(data));
}

// The padded fields joined in this order make numbers that sort like dates: March 15, 2024 is
// 20240315.
int dataPAmd(rtl::DateTime data) {
    const Data d = decodifica(data);
    return rtl::strToInt(QString::number(pieces::anoCompleto(d.ano)) + doisDigitos(d.mes) +
                         doisDigitos(d.dia));
}

QString dataPMa(rtl::DateTime data) {
    const Data d = decodifica(data);
    return doisDigitos(d.mes) + separadorData() + QString::number(pieces::anoCompleto(d.ano));
}

// The slash is fixed here and does not follow the format settings.
QString dataPDm(rtl::DateTime data) {
    const Data d = decodifica(data);
    return doisDigitos(d.dia) + QLatin1Char('/') + doisDigitos(d.mes);
}

QString dataPMd(rtl::DateTime data) {
    const Data d = decodifica(data);
    return doisDigitos(d.mes) + doisDigitos(d.dia);
}

QString strAno4(rtl::DateTime data) {
    return QString::number(decodifica(data).ano);
}

QString strAno2(rtl::DateTime data) {
    const int a = decodifica(data).ano;
    if (a < 1900)
        throw rtl::EConvertError(
            QStringLiteral("Ano %1 fora da faixa de dois dígitos (1900 em diante)").arg(a));
    // Counts from 1900 up to 1999 and from 2000 afterwards, so 1985 gives "85" and both 1900 and
    // 2000 give "00". From 2100 on the text has three digits.
    const int valor = a < 2000 ? a - 2000 + 100 : a - 2000;
    return doisDigitos(valor);
}

QString strMes(rtl::DateTime data) {
    return doisDigitos(decodifica(data).mes);
}

QString strDia(rtl::DateTime data) {
    return doisDigitos(decodifica(data).dia);
}

int ano(rtl::DateTime data) {
    return pieces::anoCompleto(decodifica(data).ano);
}

int mes(rtl::DateTime data) {
    return decodifica(data).mes;
}

int dia(rtl::DateTime data) {
    return decodifica(data).dia;
}

// Takes the leading two digits of the year, not the ordinal century: 2024 gives "20".
QString seculo(rtl::DateTime data) {
    return rtl::copy(QString::number(decodifica(data).ano), 1, 2);
}

// ---- From a text to a text

QString dmaPMda(const QString &data) {
    if (data.isEmpty()) return {};
    const Pecas p = divideSemSeparador(data);
    const QString sep = separadorData();
    // Swaps the first two pieces and pads them: with a slash as separator, "5/3/24" becomes
    // "03/05/2024".
    return zeroAFrente(p.segunda) + sep + zeroAFrente(p.primeira) + sep + completaA(p.ultima);
}

QString mdaPDma(const QString &data) {
    if (data.isEmpty()) return {};
    const Pecas p = divideComSeparador(data);
    // Each piece brings its own separator along, so swapping them needs no rebuilding and pads
    // nothing: "3/15/2024" becomes "15/3/2024".
    return p.segunda + p.primeira + p.ultima;
}

QString mdaPMa(const QString &data) {
    if (data.isEmpty()) return {};
    const Pecas p = divideComSeparador(data);
    // A size of 2 means one digit plus its separator, so "3/" becomes "03/". The separator kept in
    // this piece is the one that stands before the year in the result.
    const QString mes = p.primeira.size() == 2 ? QStringLiteral("0") + p.primeira : p.primeira;
    const QString ano = p.ultima.size() == 2 ? pieces::seculoFixo(p.ultima) : p.ultima;
    return mes + ano;
}

QString dmaPMa(const QString &data) {
    if (data.isEmpty()) return {};
    const Pecas p = divideSemSeparador(data);
    return zeroAFrente(p.segunda) + separadorData() + completaB(p.ultima);
}

QString dmaPAm(const QString &data) {
    if (data.isEmpty()) return {};
    const Pecas p = divideSemSeparador(data);
    return completaB(p.ultima) + zeroAFrente(p.segunda);
}

QString mdaPAm(const QString &data) {
    // Swapping first puts the month in the middle, where dmaPAm looks for it. An empty text passes
    // through both as empty.
    return dmaPAm(mdaPDma(data));
}

QString amPDma(const QString &am) {
    if (am.isEmpty()) return {};
    const QString sep = separadorData();
    return QStringLiteral("01") + sep + rtl::copy(am, 5, 2) + sep + rtl::copy(am, 1, 4);
}

QString amPMa(const QString &am) {
    if (am.isEmpty()) return {};
    return rtl::copy(am, 5, 2) + separadorData() + rtl::copy(am, 1, 4);
}

QString amdPDma(const QString &amd) {
    if (amd.isEmpty()) return {};
    const QString sep = separadorData();
    return rtl::copy(amd, 7, 2) + sep + rtl::copy(amd, 5, 2) + sep + rtl::copy(amd, 1, 4);
}

// Takes eight digits in day, month, year order and inserts separators: "15032024" becomes
// "15/03/2024" with a slash. The digits are neither reordered nor checked.
QString dataPAmdF(const QString &dma) {
    if (dma.isEmpty()) return {};
    const QString sep = separadorData();
    return rtl::copy(dma, 1, 2) + sep + rtl::copy(dma, 3, 2) + sep + rtl::copy(dma, 5, 4);
}

QString horaPHmsF(const QString &hms) {
    if (hms.isEmpty()) return {};
    const QString tsep(rtl::formatSettings().timeSeparator);
    return rtl::copy(hms, 1, 2) + tsep + rtl::copy(hms, 3, 2) + tsep + rtl::copy(hms, 5, 2);
}

QString amPMda(const QString &am) {
    const QString sep = separadorData();
    return rtl::copy(am, 5, 2) + sep + QStringLiteral("01") + sep + rtl::copy(am, 1, 4);
}

// ---- From a text to a number or a date-time

int dmaPAmd(const QString &data) {
    const QChar separador = rtl::formatSettings().dateSeparator;
    QString dia, mes, atual;
    for (const QChar c : data) {
        if (c != separador) {
            atual += c;
            continue;
        }
        // The first non-empty closed piece is the day and the second the month; later closed
        // pieces are discarded.
        if (dia.isEmpty())
            dia = atual;
        else if (mes.isEmpty())
            mes = atual;
        atual.clear();
    }
    // Joined as typed, without padding, so day and month must have two digits and the year four:
    // "15/03/2024" gives 20240315.
    return rtl::strToInt(atual + mes + dia);
}

// Reads month first, then day; the year goes through completaB, so a one- or three-digit year
// depends on the current date.
rtl::DateTime mdaPData(const QString &data) {
    if (data.isEmpty()) return kPrimeiroDe1900;
    const Pecas p = divideSemSeparador(data);
    return rtl::encodeDate(rtl::strToInt(completaB(p.ultima)), rtl::strToInt(p.primeira),
                           rtl::strToInt(p.segunda));
}

rtl::DateTime amPData(const QString &am) {
    if (am.isEmpty()) return kPrimeiroDe1900;
    return rtl::encodeDate(rtl::strToInt(rtl::copy(am, 1, 4)), rtl::strToInt(rtl::copy(am, 5, 2)), 1);
}

rtl::DateTime amdPData(const QString &amd) {
    if (amd.isEmpty()) return kPrimeiroDe1900;
    // Six characters mean a two-digit year, split at 50: "490101" is in 2049 and "500101" in 1950.
    // Other lengths are read with a four-digit year.
    if (amd.size() == 6) {
        const int dois = rtl::strToInt(rtl::copy(amd, 1, 2));
        return rtl::encodeDate(dois >= 50 ? 1900 + dois : 2000 + dois, rtl::strToInt(rtl::copy(amd, 3, 2)),
                               rtl::strToInt(rtl::copy(amd, 5, 2)));
    }
    return rtl::encodeDate(rtl::strToInt(rtl::copy(amd, 1, 4)), rtl::strToInt(rtl::copy(amd, 5, 2)),
                           rtl::strToInt(rtl::copy(amd, 7, 2)));
}

rtl::DateTime dataHoraStrToDateTime(const QString &texto, const QString &formato) {
    QString legivel = texto;
    for (QChar &c : legivel)
        if (c == QLatin1Char('T') || c == QLatin1Char('t')) c = QLatin1Char(' ');
    // A local copy, so the separator and format set below do not leak into the process's settings.
    rtl::FormatSettings leitura = rtl::formatSettings();
    leitura.dateSeparator = QLatin1Char('-');
    const QString letras = rtl::upperAscii(formato);
    const bool temLetraDeData = letras.contains(QLatin1Char('Y')) || letras.contains(QLatin1Char('M')) ||
                                letras.contains(QLatin1Char('D'));
    // A format without Y, M or D says nothing about field order, so month-day-year is used.
    leitura.shortDateFormat = temLetraDeData ? formato : QStringLiteral("mm-dd-yyyy");
    rtl::DateTime resultado = 0;
    if (rtl::tryStrToDateTime(legivel, resultado, leitura)) return resultado;
    // A text that cannot be parsed yields the current moment, so the caller gets no sign of the
    // failure.
    return rtl::now();
}

}  // namespace qxs::utility
