/*
 * Reads number masks and applies them to typed text and calculator results. In a mask the comma
 * groups and the point starts the decimals, while in the text it is the other way round, so
 * several routines swap or drop these signs.
 */
#include "utility/components/number_mask.h"

#include "rtl/convert.h"
#include "rtl/float_format.h"
#include "utility/dialogs.h"
#include "widgets/calculator.h"

namespace qxs::utility {

QString normalizaMascara(const QString &mask) {
    if (mask == u",0.##" || mask == u"0") return QStringLiteral("############0");
    return mask;
}

bool textoNumerico(const QString &text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // Checks characters, not form: "1-2" and a lone comma pass, so a conversion afterwards can
    // still fail.
    t.remove(u',').remove(u'.');
    for (const QChar c : t)
        if (c != u'-' && !(c >= u'0' && c <= u'9')) return false;
    return true;
}

QString semPontos(const QString &text) {
    QString t = text;
    return t.remove(u'.');
}

namespace {

int placesIn(const QString &part) {
    return int(part.count(u'#') + part.count(u'0'));
}

}  // namespace

AnaliseMascara analisaMascara(const QString &mask) {
    qsizetype split = mask.indexOf(u'.');
    // "###,##0.00" gives 6 and 2, "00:00" gives 2 and 2. A separator in first place does not split
    // the mask.
    if (split < 1) split = mask.indexOf(u':');
    if (split < 1) return {placesIn(mask), 0};
    return {placesIn(mask.left(split)), placesIn(mask.mid(split + 1, 10))};
}

QString maiorValorDaMascara(const QString &mask) {
    QString t = mask;
    // Grouping commas must go before the point becomes a comma, or the decimal comma would be
    // removed too. "###,##0.00" gives "999999,99".
    t.remove(u',');
    t.replace(u'.', u',');
    t.replace(u'#', u'9');
    t.replace(u'0', u'9');
    return t;
}

RespostaCalculadora perguntaCalculadora(QWidget *owner, QString &mascara,
                                        const std::function<void()> &antesDeAplicar) {
    double display = 0;
    if (!widgets::makeCalculator(owner)->execute(display)) return {};
    try {
        if (antesDeAplicar) antesDeAplicar();
        mascara = normalizaMascara(mascara);
        const QString maior = maiorValorDaMascara(mascara);
        // An empty mask or one with a colon yields no number to compare with, so the result is
        // dropped and the control keeps its text.
        if (!textoNumerico(maior)) return {};
        // Only the upper limit is checked. Under "##0.00" the limit is 999,99, so 1000 brings the
        // error dialog and then the answer to clear; an exception clears as well, without a
        // dialog.
        if (rtl::strToFloat(maior) >= display) return {RespostaCalculadora::Texto, rtl::floatToStr(display)};
        Dialogo d;
        d.tipo = TipoDialogo::Erro;
        d.texto = QStringLiteral("Número inválido!");
        mostraDialogo(d);
    } catch (const std::exception &) {
    }
    return {RespostaCalculadora::Limpar, {}};
}

bool ContaCtrl::segundo(int key) {
    // Another key in between restarts the count, so Ctrl, C, Ctrl does not trigger. A third Ctrl
    // gives 3 and false, which is why callers reset the count after a hit.
    vezes_ = key == Qt::Key_Control ? vezes_ + 1 : 0;
    return vezes_ == 2;
}

}  // namespace qxs::utility
