#pragma once

// A single-line edit with the platform's edit mask (see edit_mask.h) and the platform's way of reading it:
// text() gives the typed places with blanks as U+0020 and the literals kept (an empty "!99\/99\/9999;1"
// edit reads "  /  /    "), editText() the text as shown, with the blank character ("__/__/____"). Without
// a mask it is a plain edit. Setting the text to what it already is changes nothing and tells nobody;
// change() runs after every real change of the text, typed or set.

#include <QLineEdit>

#include "widgets/edit_mask.h"

namespace qxs::widgets {

class MaskEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ editMask WRITE setEditMask)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QString EditText READ editText WRITE setEditText)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)

public:
    explicit MaskEdit(QWidget *parent = nullptr);

    const QString &editMask() const { return mask_; }
    void setEditMask(const QString &mask);
    bool isMasked() const { return !translated_.qtMask.isEmpty(); }

    // These hide QLineEdit's functions of the same names: call them on a MaskEdit.
    QString text() const;
    void setText(const QString &text);
    QString editText() const;
    void setEditText(const QString &text);
    // The longest text; 0 for no limit. A mask fixes the length whatever this says.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);

signals:
    void changed();

protected:
    // Runs after every real change of the text; emits changed().
    virtual void change();

private:
    QString withBlanks(const QString &text) const;
    QString last_;
    QString mask_;
    EditMask translated_;
    int maxLength_ = 0;
};

}  // namespace qxs::widgets
