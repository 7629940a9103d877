/*
 * Writes the records of a data set to a fixed-width text file, with a header line and a closing
 * count. salvarComoArquivo picks the fields, and for each one tamanhoCampo gives the width and
 * textoDoCampo the text, which escreve sends out line by line. Header and records take their
 * widths from the same function, which keeps the columns aligned. The data set itself is walked,
 * so its current record moves.
 */
#include "utility/components/data_set_report.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "rtl/codepage.h"
#include "rtl/convert.h"
#include "rtl/float_format.h"
#include "utility/alignment.h"
#include "utility/dialogs.h"
#include "utility/numbers.h"

namespace qxs::utility {

using dataset::FieldType;

namespace {

// Converts to the Windows Latin-1 code page and ends the line with CR LF. A short write throws, so
// a full disk does not pass for a finished report.
void escreve(QFile &arquivo, const QString &linha) {
    const QByteArray bytes = rtl::toCodePage(linha, rtl::kCodePageWindowsLatin1) + "\r\n";
    if (arquivo.write(bytes) != bytes.size())
        throw std::runtime_error("Erro de gravação em " + arquivo.fileName().toStdString() + ": " +
                                 arquivo.errorString().toStdString());
}

}  // namespace

// The width is the larger of the display name and a minimum for the type: an Integer named "Id"
// gets 10, one with a 16-character name gets 16. FixedString is the exception, with 500 whatever
// its name.
int tamanhoCampo(const dataset::FieldDef &campo) {
    const int n = int(dataset::displayName(campo).size());
    switch (campo.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Boolean:
        case FieldType::Date:
            return n > 10 ? n : 10;
        case FieldType::Float:
        case FieldType::Decimal:
            return n >= 13 ? n : 12;
        case FieldType::Time:
            return n >= 9 ? n : 8;
        case FieldType::DateTime:
            return n > 20 ? n : 20;
        case FieldType::FixedString:
            return 500;
        default:
            return std::max(n, campo.size);
    }
}

// A null field or a type not listed gives one blank, so the column can still be padded.
QString textoDoCampo(const dataset::Field &campo) {
    if (campo.isNull()) return QStringLiteral(" ");
    switch (campo.def().type) {
        case FieldType::String:
        case FieldType::FixedString:
            return campo.value().toString();
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return QString::number(campo.asInteger());
        case FieldType::Boolean:
            return boolToStr(campo.asBoolean());
        case FieldType::Float:
        case FieldType::Decimal:
            return rtl::floatToStrF(campo.asFloat(), rtl::FloatFormat::Number, 12, 2);
        case FieldType::Date:
            return rtl::dateToStr(campo.asDateTime());
        case FieldType::Time:
            return rtl::timeToStr(campo.asDateTime());
        case FieldType::DateTime: {
            const rtl::DateTime valor = campo.asDateTime();
            double dia = 0;
            // The whole part is the day and the fraction the time: 45000.5 prints both, 45000 the
            // date alone and 0.25 the time alone. Exactly 0 meets the first test and prints as a
            // date.
            const double hora = std::modf(valor, &dia);
            if (hora == 0) return rtl::dateToStr(valor);
            if (dia == 0) return rtl::timeToStr(valor);
            return rtl::dateToStr(valor) + QLatin1Char(' ') + rtl::timeToStr(valor);
        }
        default:
            return QStringLiteral(" ");
    }
}

void salvarComoArquivo(dataset::ClientDataSet &conjunto, const QString &arquivo) {
    QFile saida(arquivo);
    // Opening comes before any use of the data set, so a failure here leaves its state and
    // position untouched.
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mostraErro(QStringLiteral("Não consegui abrir o arquivo [") + arquivo + QLatin1Char(']'));
        return;
    }
    // Posts a pending edit first, so that the record being typed is in the report.
    if (conjunto.state() == dataset::DataSetState::Edit || conjunto.state() == dataset::DataSetState::Insert)
        conjunto.post();
    QList<int> campos;
    // A field with a tag other than 0 is left out of both header and records.
    for (int i = 0; i < conjunto.fieldCount(); ++i)
        if (conjunto.fieldDefs()[i].tag == 0) campos << i;

    QString cabecalho;
    for (int i : campos) {
        const dataset::FieldDef &def = conjunto.fieldDefs()[i];
        cabecalho += completaString(dataset::displayName(def), tamanhoCampo(def), QLatin1Char('<')) +
                     QLatin1Char(' ');
    }
    escreve(saida, cabecalho);
    conjunto.first();
    while (!conjunto.eof()) {
        QString linha;
        for (int i : campos) {
            const dataset::Field campo = conjunto.field(i);
            // Numbers right-aligned: 64-bit integers and exact decimals (NUMERIC amounts) as integers and floats.
            const QChar modo = dataset::isNumericType(campo.def().type) ? QLatin1Char('>') : QLatin1Char('<');
            linha += completaString(textoDoCampo(campo), tamanhoCampo(campo.def()), modo) + QLatin1Char(' ');
        }
        escreve(saida, linha);
        conjunto.next();
    }
    escreve(saida, QStringLiteral(" "));
    escreve(saida, QStringLiteral(" "));
    escreve(saida, QStringLiteral("             Selecionados: %1 registros").arg(conjunto.recordCount()));
    // Leaves the set on its first record; the position it had before the call is not restored.
    conjunto.first();
    saida.close();
}

}  // namespace qxs::utility
