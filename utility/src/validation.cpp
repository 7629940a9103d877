#include "utility/validation.h"

#include "rtl/convert.h"
#include "rtl/text.h"
#include "utility/dialogs.h"

namespace qxs::utility {

namespace {

void mostraInformacao(const QString &texto) {
    Dialogo dialogo;
    dialogo.tipo = TipoDialogo::Informacao;
    dialogo.texto = texto;
    dialogo.botoes = BotaoOk;
    dialogo.padrao = BotaoOk;
    mostraDialogo(dialogo);
}

}  // namespace

bool isNumber(const QString &texto) {
    QString resto = rtl::trim(texto);
    if (resto.isEmpty()) return false;
    resto = retiraStrings(QStringLiteral("."), retiraStrings(QStringLiteral(","), resto));
    if (resto.isEmpty()) return false;
    for (const QChar c : resto) {
        const char16_t u = c.unicode();
        if (u != u'-' && (u < u'0' || u > u'9')) return false;
    }
    return true;
}

int numStr(const QString &texto, QChar caractere) {
    return rtl::countChar(texto, caractere);
}

QString retiraStrings(const QString &peca, const QString &texto) {
    if (peca.isEmpty()) return texto;
    // Deleting the first occurrence again and again is the same as keeping the characters read so far and
    // dropping the piece whenever they come to end with it: the first occurrence is also the first to end,
    // and nothing before it can hold another one.
    QString resultado;
    resultado.reserve(texto.size());
    const qsizetype n = peca.size();
    for (const QChar c : texto) {
        resultado.append(c);
        if (resultado.size() >= n && QStringView(resultado).right(n) == peca) resultado.chop(n);
    }
    return resultado;
}

bool numeroValido(const QString &texto) {
    const bool valido = isNumber(texto);
    if (!valido) mostraInformacao(QStringLiteral("Número Inválido !"));
    return valido;
}

bool isDate(const QString &texto) {
    rtl::DateTime valor = 0;
    return rtl::tryStrToDate(texto, valor);
}

bool isTime(const QString &texto) {
    rtl::DateTime valor = 0;
    return rtl::tryStrToTime(texto, valor);
}

bool dataValida(const QString &texto) {
    if (texto.isEmpty() || isDate(texto)) return true;
    mostraInformacao(QStringLiteral("Data Inválida !"));
    return false;
}

}  // namespace qxs::utility
