#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/layout_routines.h"
#include "common/string_routines.h"

// What an interpreter does between MarcaLoopsLayout and MontaXmlLayout, reduced to the layout text: each
// loop block is repeated once per row of its group (rows given by count per loop name), the "<OU>" slots
// of the block are filled with the row's values, and the columns field is dropped so that the lines have
// the six fields MontaXmlLayout reads.
namespace qxs::common::testing {

// Value of a column in row `row` of the loop `loop`.
using RowValue = std::function<QString(const QString &loop, int row, const QString &column)>;

inline QString fillRow(QString line, const QString &loop, int row, const RowValue &value) {
    for (;;) {
        const int start = line.indexOf(QStringLiteral("<OU>"));
        const int end = line.indexOf(QStringLiteral("</OU>"), start + 4);
        if (start < 0 || end < 0) return line;
        line.replace(start, end + 5 - start, value(loop, row, line.mid(start + 4, end - start - 4)));
    }
}

inline QStringList expandBlocks(const QStringList &lines, const QHash<QString, int> &rows,
                                const RowValue &value) {
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.startsWith(QStringLiteral("#LOOPINI;"))) {
            out.append(line);
            continue;
        }
        const QString key = line.mid(9);
        const QString loop = SeparaCampos(key, 1, u';');
        qsizetype end = lines.indexOf(QStringLiteral("#LOOPFIM;") + key, i + 1);
        if (end < 0) end = lines.size();
        const QStringList block = lines.mid(i + 1, end - i - 1);
        for (int row = 0; row < rows.value(loop); ++row) {
            // Only the block's own lines take this row's values; nested blocks take their own rows.
            QStringList filled;
            int nesting = 0;
            for (const QString &member : block) {
                if (member.startsWith(QStringLiteral("#LOOPFIM;"))) --nesting;
                filled.append(nesting == 0 ? fillRow(member, loop, row, value) : member);
                if (member.startsWith(QStringLiteral("#LOOPINI;"))) ++nesting;
            }
            out.append(expandBlocks(filled, rows, value));
        }
        i = end;
    }
    return out;
}

// Marked layout in, six-field filled lines (each ended by "\") out.
inline QString expandMarkedLayout(const QString &marked, const QHash<QString, int> &rows,
                                  const RowValue &value) {
    QStringList sixFields;
    for (const QString &line : expandBlocks(SeparaLinhas(marked), rows, value)) {
        QStringList fields = line.split(u';');
        if (fields.size() >= 7) fields.removeAt(4);
        sixFields.append(fields.join(u';') + u'\\');
    }
    return sixFields.join(QStringLiteral("\r\n"));
}

}  // namespace qxs::common::testing
