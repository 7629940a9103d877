/*
 * Measures the texts of a window's widgets against the room their style leaves them, and looks for
 * English words on buttons. Each public check collects the widgets of a kind through shown(), adds
 * one line per problem to a list, and turns the list into a GoogleTest result, so a single failure
 * reports all that the check found. The grid checks share gridTexts() and checkView(), differing
 * only in whether long values may be cut. ApplicationFont changes the font for the whole
 * application and puts the earlier one back.
 */
#include "testsupport/window_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>

#include "widgets/column_fit.h"

namespace qxs::testing {

namespace {

// The widgets of the window of that kind that it shows (or would show once shown), the window included.
template <typename W>
QList<const W *> shown(const QWidget &window) {
    QList<const W *> found;
    // findChildren() returns descendants only, so the window itself is tested apart.
    if (const auto *self = qobject_cast<const W *>(&window)) found.append(self);
    for (const W *w : window.findChildren<W *>())
        if (w->isVisibleTo(&window)) found.append(w);
    return found;
}

QString nameOf(const QWidget &w) {
    // A widget without an object name is reported by its class name, so that the message still
    // points at something.
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

int textWidth(const QFont &font, const QString &text) {
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    // Rounded up, so a text of 99.2 px needs 100 and does not pass in a room of 99.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(firstLine)));
}

// The text the view draws for a cell: its delegate's display text when it has the usual one.
QString cellText(const QAbstractItemView &view, const QModelIndex &index) {
    const QVariant value = index.data(Qt::DisplayRole);
    // displayText() writes numbers and dates by the view's locale, so their width can differ from
    // that of toString(), which serves for other delegates.
    if (const auto *d = qobject_cast<const QStyledItemDelegate *>(view.itemDelegateForIndex(index)))
        return d->displayText(value, view.locale());
    return value.toString();
}

// The room a cell gives its text: the cell less the style's margins, the check box and the icon.
int cellRoom(const QAbstractItemView &view, const QModelIndex &index, int cellWidth) {
    const QStyle *style = view.style();
    const int margin = widgets::cellTextMargin(view);
    // With a cell of 100 px, a margin of 3 and a check box of 16, the room is 100 - 6 = 94, then
    // 94 - (16 + 6) = 72.
    int room = cellWidth - 2 * margin;
    if (index.data(Qt::CheckStateRole).isValid())
        room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &view) + 2 * margin;
    if (index.data(Qt::DecorationRole).isValid())
        room -= view.iconSize().isValid() ? view.iconSize().width() + 2 * margin
                                          : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view) + 2 * margin;
    return room;
}

// Whole: every text must show whole, whatever its length; otherwise a long value may be cut at the limit.
void checkView(const QAbstractItemView &view, QStringList &faults, bool whole) {
    const QHeaderView *header = widgets::columnHeader(view);
    const QAbstractItemModel *model = view.model();
    // A view without a column header or a model has nothing to measure and passes.
    if (!header || !model) return;
    const int limit = widgets::maxColumnWidth(view);
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QFont titleFont = header->font();
    if (header->highlightSections()) titleFont.setBold(true);
    const QRect visibleArea = view.viewport()->rect();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        const int width = header->sectionSize(column);
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A hidden header leaves only its titles unmeasured; the cells of the column are still
        // checked below.
        if (header->isVisibleTo(view.window())) {
            int room = width - 2 * headerMargin;
            // The sort arrow takes room from the title of its own column only: with a width of
            // 120, a margin of 4 and a height of 24, 112 px become 84.
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
                room -= header->height() + headerMargin;
            const int needed = textWidth(titleFont, title);
            if (needed > room)
                faults << QStringLiteral("%1: title \"%2\" of column %3 needs %4 px, has %5")
                              .arg(nameOf(view), title)
                              .arg(column)
                              .arg(needed)
                              .arg(room);
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QRect cell = view.visualRect(index);
            // Hidden rows have no valid rectangle and rows scrolled out of view miss the viewport;
            // a row that shows in part is measured.
            if (!cell.isValid() || !cell.intersects(visibleArea)) continue;
            const QString text = cellText(view, index);
            // Both conditions must hold: a long value in a column narrower than the limit is still
            // a fault, as the column could have grown.
            if (!whole && width >= limit && text.size() > widgets::kMaxColumnChars)
                continue;  // cut at the limit
            // A font that the model gives the cell, such as a bold one, replaces the view's font
            // in the measurement.
            const QVariant ownFont = index.data(Qt::FontRole);
            const int needed = textWidth(ownFont.isValid() ? ownFont.value<QFont>() : view.font(), text);
            const int room = cellRoom(view, index, cell.width());
            if (needed > room)
                faults << QStringLiteral("%1: \"%2\" in row %3 of column %4 (\"%5\") needs %6 px, has %7")
                              .arg(nameOf(view), text)
                              .arg(row)
                              .arg(column)
                              .arg(title)
                              .arg(needed)
                              .arg(room);
        }
    }
}

::testing::AssertionResult gridTexts(const QWidget &window, bool whole) {
    QStringList faults;
    for (const QAbstractItemView *view : shown<QAbstractItemView>(window)) checkView(*view, faults, whole);
    if (faults.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cut texts in " << nameOf(window).toStdString() << ":\n  "
                                         << faults.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace

::testing::AssertionResult noElidedGridText(const QWidget &window) {
    return gridTexts(window, false);
}

::testing::AssertionResult wholeGridText(const QWidget &window) {
    return gridTexts(window, true);
}

::testing::AssertionResult noEnglishButtons(const QWidget &window, const QStringList &ownTexts) {
    // The word boundaries let "Novo" or "Opening" pass, while "No" standing alone is caught.
    static const QRegularExpression english(QStringLiteral("\\b(Close|Cancel|Yes|No|Open|Save|Apply)\\b"));
    QStringList faults;
    for (const QAbstractButton *button : shown<QAbstractButton>(window)) {
        QString text = button->text();
        // Compared before the "&" is removed, so an own text must be given exactly as the button
        // holds it.
        if (ownTexts.contains(text)) continue;
        // Without this "S&ave" would not match as a word; "&&" becomes the single "&" that is
        // drawn.
        text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        if (text.contains(english)) faults << QStringLiteral("%1: \"%2\"").arg(nameOf(*button), button->text());
    }
    if (faults.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "English button texts in " << nameOf(window).toStdString() << ":\n  "
                                         << faults.join(QStringLiteral("\n  ")).toStdString();
}

::testing::AssertionResult noClippedText(const QWidget &window) {
    QStringList faults;
    const auto check = [&faults](const QWidget &w, const QString &text, int room) {
        const int needed = w.fontMetrics().horizontalAdvance(text);
        if (needed > room)
            faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                          .arg(nameOf(w), text)
                          .arg(needed)
                          .arg(room);
    };
    for (const QProgressBar *bar : shown<QProgressBar>(window))
        if (bar->isTextVisible() && !bar->text().isEmpty())
            check(*bar, bar->text(), bar->contentsRect().width());
    for (const QLabel *label : shown<QLabel>(window)) {
        QString text = label->text();
        if (text.isEmpty() || label->wordWrap()) continue;
        // Markup measured as plain text would count its tags, so rich text is passed over; for
        // AutoText, Qt's own guess decides.
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;
        // A label treats "&" as a shortcut mark only when it has a buddy; otherwise the character
        // is drawn and takes room.
        if (label->buddy()) text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        int indent = label->indent();
        // A negative indent means that QLabel chooses it: half the width of an "x" with a frame,
        // nothing without one. For contents of 100 px, a margin of 2 and an indent of 4, the room
        // is 92.
        if (indent < 0)
            indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(u'x') / 2 : 0;
        const int room = label->contentsRect().width() - 2 * label->margin() - indent;
        for (const QString &line : text.split(QLatin1Char('\n'))) check(*label, line, room);
    }
    for (const QLineEdit *edit : shown<QLineEdit>(window)) {
        // In the other echo modes the edit does not simply draw text(), so its width would say
        // nothing about what is seen.
        if (!edit->hasFrame() || edit->echoMode() != QLineEdit::Normal || edit->text().isEmpty()) continue;
        // The frame, the text margins and the two pixels the edit keeps on either side of its text.
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        // Contents of 120 px without text margins and with a frame of 2 leave 120 - 4 - 4 = 112.
        const int room = edit->contentsRect().marginsRemoved(edit->textMargins()).width() - 2 * frame - 4;
        check(*edit, edit->text(), room);
    }
    if (faults.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cut texts in " << nameOf(window).toStdString() << ":\n  "
                                         << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The current font is saved even when points is 0 or less, because the destructor sets it back in
// every case.
ApplicationFont::ApplicationFont(int points) : before_(QApplication::font()) {
    if (points <= 0) return;
    QFont font = before_;
    font.setPointSize(points);
    QApplication::setFont(font);
}

ApplicationFont::~ApplicationFont() {
    // Objects that overlap must end in reverse order, as nested scopes do, or an earlier object's
    // font would be left in place.
    QApplication::setFont(before_);
}

}  // namespace qxs::testing
