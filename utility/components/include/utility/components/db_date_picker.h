#pragma once

// TDBDatePicker: the data-aware twin of TDatePicker, bound to a date, date-time or time field through a field
// data link. `Kind` chooses a date, a date and time, or a time (with or without seconds, `TimeFormat`), each
// with its own mask and length. The picker shows the field's value when the link says so and writes the
// edit's text into the field when it is validated (Enter, leaving it) or the set posts; FTextLocked and
// FDatasetLocked keep the two directions apart. Every key released in the edit puts a browsing set into edit
// state.

#include <QtGlobal>

#include "dataset/data_source.h"
#include "dataset/field_data_link.h"
#include "utility/components/date_picker_base.h"

Q_DECLARE_OPAQUE_POINTER(qxs::dataset::DataSource *)

namespace qxs::utility {

class TDBDatePicker : public DatePickerBase {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(qxs::dataset::DataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TDisplayKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TTimeFormat TimeFormat READ TimeFormat WRITE SetTimeFormat)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

public:
    enum TDisplayKind { dtkDate, dtkDateTime, dtkTime };
    Q_ENUM(TDisplayKind)
    enum TTimeFormat { hhmmss, hhmm };
    Q_ENUM(TTimeFormat)

    // The texts that count as holding no value.
    static const QStringList &formasVazias();
    // Empty, or one of the empty forms.
    static bool semValor(const QString &text);
    // The mask, the text of a date-time and the longest text of a kind and time format.
    static QString mascara(TDisplayKind kind, TTimeFormat format);
    static QString textoDe(TDisplayKind kind, TTimeFormat format, rtl::DateTime value);
    static int tamanhoMaximo(TDisplayKind kind, TTimeFormat format);

    explicit TDBDatePicker(QWidget *parent = nullptr);

    QString DataField() const { return FDataLink.fieldName(); }
    void SetDataField(const QString &name) { FDataLink.setFieldName(name); }
    dataset::DataSource *DataSource() const { return FDataLink.dataSource(); }
    void SetDataSource(dataset::DataSource *source) { FDataLink.setDataSource(source); }
    dataset::FieldDataLink &dataLink() { return FDataLink; }
    TDisplayKind Kind() const { return FKind; }
    void SetKind(TDisplayKind kind);
    TTimeFormat TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TTimeFormat format);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool on);

    // Only a different date: shown, then written into the field (the time of day kept).
    void SetDate(rtl::DateTime value) override;
    // Clears the field (it needs one).
    Q_INVOKABLE void Clear();
    // The popup's day with the time of day typed in the edit.
    void FechaPopup(QObject *sender, double data) override;
    void Change() override;
    // Reads the edit's text into Date and the field; an unreadable text raises the conversion error unless
    // OnDateConvertError turns raiseException off.
    void Valida(bool raiseException);

protected:
    void validate() override { Valida(true); }
    void editDoubleClicked() override;
    void editKeyUp(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ajustaTamanho();
    void mostraData();
    void gravaCampo();
    void mostraCampo();

    dataset::FieldDataLink FDataLink;
    TDisplayKind FKind = dtkDate;
    TTimeFormat FTimeFormat = hhmmss;
    bool FTextLocked = false;
    bool FDatasetLocked = false;
    bool FTabStop = false;
};

}  // namespace qxs::utility
