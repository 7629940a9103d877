#pragma once

// The rules that the numeric edits share: the number mask's normalisation and analysis, the numeric-text
// test, dot removal and the largest value a mask allows.

#include <QString>
#include <functional>

class QWidget;

namespace qxs::utility {

// A mask equal to ",0.##" or "0" becomes "############0"; any other mask stays.
QString normalizaMascara(const QString &mask);
// The trimmed text is not empty, and without its "," and "." every character left is "-" or a digit (so a
// text of separators alone passes).
bool textoNumerico(const QString &text);
QString semPontos(const QString &text);

// I: the "#" and "0" of the integer part; D: those of the decimal part (at most 10 characters after the
// first "." or, without one, after the first ":"). "#,##0.00" gives I = 4 and D = 2.
struct AnaliseMascara {
    int inteiros = 0;
    int decimais = 0;
};
AnaliseMascara analisaMascara(const QString &mask);

// The largest value as text: "," removed, "." turned into ",", "#" and "0" into "9" ("###,##0.00" gives
// "999999,99").
QString maiorValorDaMascara(const QString &mask);

// The calculator of a numeric edit, opened by two Ctrl key-downs in a row. What the control does with the
// user's answer: nothing (not accepted, or a mask without a largest value), take the text, or clear itself.
struct RespostaCalculadora {
    enum Acao { Nada, Texto, Limpar } acao = Nada;
    QString texto;  // Texto: the general float text of the calculator's display
};
// Asks the calculator owned by the control. When the user accepts, antesDeAplicar runs first, then the mask
// (normalised in place) decides: a display above its largest value shows "Número inválido!" and clears.
// Any error clears.
RespostaCalculadora perguntaCalculadora(QWidget *owner, QString &mascara,
                                        const std::function<void()> &antesDeAplicar = {});

// Counts consecutive Ctrl key-downs (auto-repeat included); any other key-down starts again.
class ContaCtrl {
public:
    // True when this key-down is the second Ctrl in a row.
    bool segundo(int key);
    void zera() { vezes_ = 0; }

private:
    int vezes_ = 0;
};

}  // namespace qxs::utility
