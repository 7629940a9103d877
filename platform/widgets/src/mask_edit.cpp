/*
 * A line edit with an edit mask, whose text() follows the mask's rule on literals while editText()
 * gives what is on screen. The translated mask's literal flags are matched with the shown text by
 * position. A change is announced when the displayed text differs from the last one seen.
 */
#include "widgets/mask_edit.h"

namespace qxs::widgets {

MaskEdit::MaskEdit(QWidget *parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        const QString now = QLineEdit::displayText();
        if (now == last_) return;
        last_ = now;
        change();
    });
}

void MaskEdit::change() {
    emit changed();
}

void MaskEdit::setEditMask(const QString &mask) {
    mask_ = mask;
    translated_ = translateEditMask(mask);
    const QString keep = text();
    setInputMask(translated_.qtMask);
    if (!isMasked()) QLineEdit::setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    setText(keep);
}

void MaskEdit::setMaxLength(int length) {
    maxLength_ = length;
    if (!isMasked()) QLineEdit::setMaxLength(length > 0 ? length : 32767);
}

QString MaskEdit::editText() const {
    return isMasked() ? QLineEdit::displayText() : QLineEdit::text();
}

// With "12/3_" shown, blank "_" and position 2 a literal, the result is "12/3 " when literals are
// saved and "123 " when they are not.
QString MaskEdit::text() const {
    if (!isMasked()) return QLineEdit::text();
    const QString shown = QLineEdit::displayText();
    QString result;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool literal = size_t(i) < translated_.literal.size() && translated_.literal[size_t(i)];
        if (literal) {
            if (translated_.saveLiterals) result += shown[i];
        } else {
            result += shown[i] == translated_.blank ? QChar(u' ') : shown[i];
        }
    }
    return result;
}

QString MaskEdit::withBlanks(const QString &text) const {
    // Without saved literals the text's positions do not line up with the flags, so it passes
    // unchanged.
    if (!isMasked() || !translated_.saveLiterals) return text;
    QString result = text;
    for (qsizetype i = 0; i < result.size() && size_t(i) < translated_.literal.size(); ++i)
        if (!translated_.literal[size_t(i)] && result[i] == u' ') result[i] = translated_.blank;
    return result;
}

void MaskEdit::setText(const QString &text) {
    setEditText(withBlanks(text));
}

void MaskEdit::setEditText(const QString &text) {
    // QLineEdit::setText would move the cursor and clear the undo history even for an equal text.
    if (text == editText()) return;
    QLineEdit::setText(text);
}

}  // namespace qxs::widgets
