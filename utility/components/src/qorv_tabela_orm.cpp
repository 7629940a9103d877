/*
 * Copies values between the controls of a form and the properties of a table object, in both
 * directions. A control takes part when its TabelaORM property points to this binder, and its
 * NomeCampo names the table property. Abrir reads properties and shows them; Salvar parses the
 * controls' texts and writes them back. Both share percorre, which finds the bound controls, and
 * differ in the step they pass to it. Conversions use the rtl routines both ways, so a shown
 * number or date is read back by the same conventions.
 */
#include "utility/components/qorv_tabela_orm.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMetaProperty>
#include <QWidget>
#include <optional>

#include "control_kinds.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/float_format.h"
#include "utility/components/tabela.h"
#include "utility/dialogs.h"
#include "utility/numbers.h"

namespace qxs::utility {

namespace {

enum class Tipo { Edit, Picker, Numero, Moeda };

// The four bindable kinds, tested in this order.
std::optional<Tipo> tipoDe(const QObject &controle) {
    // The name is compared as text with the meta-object's, so it must include the namespaces and
    // follow a rename of the class.
    if (controle.inherits("qxs::utility::TQorvEditORM")) return Tipo::Edit;
    if (kinds::datePicker(controle)) return Tipo::Picker;
    if (kinds::editNumero(controle)) return Tipo::Numero;
    if (kinds::currencyEdit(controle)) return Tipo::Moeda;
    return std::nullopt;
}

// The form's widgets, a parent before its children, siblings in creation order; child windows not entered.
void coleta(const QWidget &pai, QList<QWidget *> &controles) {
    for (QObject *filho : pai.children()) {
        auto *w = qobject_cast<QWidget *>(filho);
        // Skipping a child window also skips what it contains.
        if (w == nullptr || w->isWindow()) continue;
        controles << w;
        coleta(*w, controles);
    }
}

std::optional<QMetaProperty> propriedade(const QObject &tabela, const QString &nome) {
    const QMetaObject *meta = tabela.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(nome, Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return std::nullopt;
}

// A value as the runtime's writers give it.
QString textoDoValor(const QVariant &valor) {
    // Null becomes an empty text, so an unset property shows as a blank control and not as 0 or a
    // default date.
    if (!valor.isValid() || valor.isNull()) return {};
    switch (valor.metaType().id()) {
        case QMetaType::Bool:
            return boolToStr(valor.toBool());
        case QMetaType::Float:
        case QMetaType::Double:
            // Not QVariant's own text, which uses a point for decimals whatever the runtime's
            // separator is.
            return rtl::floatToStr(valor.toDouble());
        case QMetaType::QDateTime:
            return rtl::dateTimeToStr(rtl::fromQDateTime(valor.toDateTime()));
        case QMetaType::QDate:
            return rtl::dateToStr(rtl::fromQDateTime(valor.toDate().startOfDay()));
        default:
            return valor.toString();
    }
}

double numeroDoValor(const QVariant &valor) {
    // A numeric control cannot be blank here, so null is shown as 0.
    if (!valor.isValid() || valor.isNull()) return 0;
    switch (valor.metaType().id()) {
        case QMetaType::QString:
            return rtl::strToFloat(valor.toString());
        // A date is passed on as the runtime's day number.
        case QMetaType::QDateTime:
            return rtl::fromQDateTime(valor.toDateTime());
        default:
            return valor.toDouble();
    }
}

// A text read into the property's type with the runtime's readers (rtl::EConvertError when it does not fit).
QVariant valorDoTexto(const QString &texto, const QMetaProperty &destino) {
    switch (destino.metaType().id()) {
        case QMetaType::QString:
            return texto;
        case QMetaType::Int:
        case QMetaType::Short:
            return rtl::strToInt(texto);
        case QMetaType::UInt:
        case QMetaType::LongLong:
        // Unsigned types are read through 64 bits, as their upper half does not fit a plain int:
        // 3000000000 is a valid UInt.
        case QMetaType::ULongLong:
        case QMetaType::Long:
            return rtl::strToInt64(texto);
        case QMetaType::Float:
        case QMetaType::Double:
            return rtl::strToFloat(texto);
        case QMetaType::Bool:
            // Just these two words are accepted, in either case; "1", "0" or an empty text throws.
            if (texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
            if (texto.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
            throw rtl::EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(texto));
        case QMetaType::QDateTime:
            return rtl::toQDateTime(rtl::strToDateTime(texto));
        case QMetaType::QDate:
            return rtl::toQDateTime(rtl::strToDate(texto)).date();
        // A property of another type is refused here, before the table is touched.
        default:
            throw rtl::EConvertError(
                QStringLiteral("'%1' não pode ser convertido para %2").arg(texto, destino.typeName()));
    }
}

QString textoDoControle(const QWidget &controle, Tipo tipo) {
    switch (tipo) {
        case Tipo::Edit:
            return qobject_cast<const QLineEdit *>(&controle)->text();
        case Tipo::Picker:
        case Tipo::Numero:
            return controle.property("Text").toString();
        case Tipo::Moeda:
            // The formatted text carries grouping points that the number reader would reject:
            // "1.234,50" is returned as "1234,50".
            return controle.property("Text").toString().remove(QLatin1Char('.'));
    }
    return {};
}

void mostraNoControle(QWidget &controle, Tipo tipo, const QVariant &valor) {
    switch (tipo) {
        case Tipo::Edit:
            qobject_cast<QLineEdit *>(&controle)->setText(textoDoValor(valor));
            break;
        case Tipo::Picker:
        case Tipo::Numero:
            controle.setProperty("Text", textoDoValor(valor));
            break;
        case Tipo::Moeda:
            // The currency control gets the number and not a text, and does its own formatting.
            controle.setProperty("Value", numeroDoValor(valor));
            break;
    }
}


// Each control of the form bound to the binder, with its kind and the table's property it names.
template <typename Move>
void percorre(const QObject &binder, QWidget &form, TTabela &tabela, Move &&move) {
    QList<QWidget *> controles;
    // The list is complete before the first move, so handlers fired by setting a value cannot
    // disturb the walk over the children.
    coleta(form, controles);
    for (QWidget *controle : controles) {
        const auto tipo = tipoDe(*controle);
        // A control without the TabelaORM property gives a null pointer here and is skipped, as is
        // one bound to another binder.
        if (!tipo || controle->property("TabelaORM").value<QObject *>() != &binder) continue;
        const QString nome = controle->property("NomeCampo").toString();
        const auto destino = propriedade(tabela, nome);
        // A wrong field name is reported to the user and the remaining controls are still handled.
        if (!destino) {
            mostraErro(QStringLiteral("Campo ") + nome + QStringLiteral(" da integração ORM inválido."));
            continue;
        }
        move(*controle, *tipo, *destino);
    }
}

}  // namespace

// Form and table are dereferenced at once, so neither may be null.
void TQorvTabelaORM::Abrir(QWidget *FormAtivo, TTabela *Tabela) {
    percorre(*this, *FormAtivo, *Tabela, [&](QWidget &controle, Tipo tipo, const QMetaProperty &p) {
        mostraNoControle(controle, tipo, p.read(Tabela));
    });
}

void TQorvTabelaORM::Salvar(QWidget *FormAtivo, TTabela *Tabela) {
    percorre(*this, *FormAtivo, *Tabela, [&](QWidget &controle, Tipo tipo, const QMetaProperty &p) {
        // Fills the object's properties only. A text that does not fit throws and ends the walk,
        // with the properties of earlier controls already written, so the caller must expect a
        // partly updated table.
        const QVariant valor = valorDoTexto(textoDoControle(controle, tipo), p);
        // write answers false for a read-only property or an unsuitable value; without the throw
        // that field would be lost silently.
        if (!p.write(Tabela, valor))
            throw rtl::EConvertError(QStringLiteral("A propriedade %1 não aceita o valor").arg(p.name()));
    });
}

}  // namespace qxs::utility
