#pragma once

// The calculator edit: a line edit for a number with a drop-down button that opens a popup calculator.
// Its value is a double (`Value`); `EditValue` is the same value as a variant, null when the edit is empty.
// The text shows the value through the properties object's prepareDisplayValue(). The popup starts from the
// edit's value; Enter, or a click outside it, closes it and puts its display into the edit (the text "Error"
// after a division by zero), Esc closes it and changes nothing. Typed characters reach the line edit after
// keyPress(), which a derived edit overrides. Leaving the edit (for anything but its popup), and Enter while
// ValidateOnEnter is set, validate the text (ValidateDisplayValue) before the edit takes it; a text that fails
// is not taken, the edit keeps the focus and the error is reported (reportValidationError).

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "widgets/calculator_panel.h"

class QLineEdit;
class QToolButton;
class QKeyEvent;

namespace qxs::widgets {

// The settings of a calculator edit. Only DisplayFormat, Precision, ScientificFormat, UseThousandSeparator,
// AutoSelect, ReadOnly, Alignment, ValidateOnEnter and OnValidate act here; the others are kept for the form
// file.
class CalcEditProperties : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat MEMBER displayFormat NOTIFY changed)
    Q_PROPERTY(QString EditFormat MEMBER editFormat NOTIFY changed)
    Q_PROPERTY(bool UseDisplayFormatWhenEditing MEMBER useDisplayFormatWhenEditing NOTIFY changed)
    Q_PROPERTY(int Precision MEMBER precision NOTIFY changed)
    Q_PROPERTY(bool ScientificFormat MEMBER scientificFormat NOTIFY changed)
    Q_PROPERTY(bool UseThousandSeparator MEMBER useThousandSeparator NOTIFY changed)
    Q_PROPERTY(bool AutoSelect MEMBER autoSelect)
    Q_PROPERTY(bool ReadOnly MEMBER readOnly)
    Q_PROPERTY(Qt::Alignment Alignment MEMBER alignment NOTIFY changed)
    Q_PROPERTY(bool ImmediatePost MEMBER immediatePost)
    Q_PROPERTY(bool QuickClose MEMBER quickClose)
    Q_PROPERTY(bool BeepOnError MEMBER beepOnError)
    Q_PROPERTY(int ClearKey MEMBER clearKey)
    Q_PROPERTY(bool ValidateOnEnter MEMBER validateOnEnter)
    Q_PROPERTY(bool UseLeftAlignmentOnEditing MEMBER useLeftAlignmentOnEditing)
    Q_PROPERTY(QString ButtonGlyph MEMBER buttonGlyph)
    Q_PROPERTY(QStringList AssignedValues MEMBER assignedValues)

public:
    explicit CalcEditProperties(QObject *parent = nullptr);

    // The display text of an edit value: empty for a null or empty value; the value written with
    // DisplayFormat when there is one; otherwise the general float text.
    Q_INVOKABLE virtual QString PrepareDisplayValue(const QVariant &editValue) const;
    // Copies the settings of another properties object.
    void assign(const CalcEditProperties &other);
    // Checks a display value before the edit takes it: runs OnValidate, which may change the value, give an
    // error text and set error. A derived class may set or clear error first.
    virtual void ValidateDisplayValue(QVariant &displayValue, QString &errorText, bool &error, QObject *edit) const;

    // OnValidate: (the edit, the display value, the error text, the error flag).
    std::function<void(QObject *edit, QVariant &displayValue, QString &errorText, bool &error)> OnValidate;

    QString displayFormat;
    QString editFormat;
    bool useDisplayFormatWhenEditing = false;
    int precision = 0;  // significant digits; 0 means 15
    bool scientificFormat = false;
    bool useThousandSeparator = false;
    bool autoSelect = true;
    bool readOnly = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool immediatePost = false;
    bool quickClose = false;
    bool beepOnError = true;
    int clearKey = 0;
    bool validateOnEnter = true;
    bool useLeftAlignmentOnEditing = true;
    QString buttonGlyph;
    QStringList assignedValues;

signals:
    void changed();
    // The edit's events (OnChange, OnCloseUp, OnEditValueChanged, OnInitPopup, OnPopup).
    void Change();
    void CloseUp();
    void EditValueChanged();
    void InitPopup();
    void Popup();
};

class CalcEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(QVariant EditValue READ editValue WRITE setEditValue)
    Q_PROPERTY(QString Text READ text)

public:
    // The edit owns its properties object; none given: a CalcEditProperties.
    explicit CalcEdit(QWidget *parent = nullptr, CalcEditProperties *properties = nullptr);
    ~CalcEdit() override;

    CalcEditProperties *properties() const { return properties_; }
    // Copies the given settings into the edit's properties object.
    void setProperties(const CalcEditProperties &properties);

    double value() const;
    void setValue(double value);
    const QVariant &editValue() const { return editValue_; }
    // Null or a number; the text shows it and editValueChanged() runs when it changed.
    void setEditValue(const QVariant &value);
    // The number the edit's text reads as now (null when empty or not a number).
    QVariant editingValue() const;
    QString text() const;

    QLineEdit *lineEdit() const { return edit_; }
    QToolButton *button() const { return button_; }
    CalculatorPanel *popupCalculator() const { return panel_; }
    QWidget *popupWindow() const { return popup_; }
    bool isPopupVisible() const;
    // Opens the popup under the edit, started from the edit's value.
    Q_INVOKABLE void DropDown();
    // Closes the popup; accepted: its display goes into the edit first.
    void closePopup(bool accepted);

    // The colour of the text (the style's font colour).
    QColor textColor() const;
    void setTextColor(const QColor &color);

signals:
    void entered();  // OnEnter
    void exited();   // OnExit

protected:
    // After every change of the edit value: emits the properties' EditValueChanged.
    virtual void editValueChanged();
    // After the popup closed and its display went into the edit: emits the properties' CloseUp.
    virtual void popupClosed();
    // A key-down of the line edit; true when it was handled and goes no further.
    virtual bool keyDown(QKeyEvent *event);
    // A typed character of the line edit; set it to null to swallow it.
    virtual void keyPress(QChar &key);
    // A text that failed its validation (the error text, or a default one): written to the log here; a library
    // of controls shows it to the user.
    virtual void reportValidationError(const QString &errorText);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue();
    void takeTypedText();
    // Validates the text and takes it; false when it failed (reported, the focus kept). Not inside itself.
    bool validateAndTake();
    void afterPopup(bool accepted);

    CalcEditProperties *properties_;
    QLineEdit *edit_;
    QToolButton *button_;
    QWidget *popup_;
    CalculatorPanel *panel_;
    QVariant editValue_;
    bool closing_ = false;
    bool validating_ = false;
};

}  // namespace qxs::widgets
