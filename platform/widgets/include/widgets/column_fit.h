#pragma once

// Columns sized to what they hold, for every grid of the programs (the data grid and the plain table and
// tree views of the forms): each column as wide as its title and its widest value, as Qt's own "resize to
// contents" measures them, but never wider than a limit; a value of at most kMaxColumnChars characters is
// shown whole even where it needs more (upper-case texts such as the descriptions of the processes), only
// longer values are cut at the limit, elided, and show whole as the cell's tooltip. The user can still resize
// a column, and a width set by the program (one a form keeps in a file) wins: such a column keeps its width
// until the view's columns change.

class QAbstractItemView;
class QHeaderView;

namespace qxs::widgets {

// The limit, in average characters of the view's font.
constexpr int kMaxColumnChars = 40;

// The limit in pixels for this view: kMaxColumnChars average characters of its font and the cell's margins.
int maxColumnWidth(const QAbstractItemView &view);
// The room the view's style keeps on each side of a cell's text.
int cellTextMargin(const QAbstractItemView &view);
// The header of the view's columns: a table view's horizontal header, a tree view's header; nullptr for
// another kind of view.
QHeaderView *columnHeader(const QAbstractItemView &view);

// Sizes the columns of a table view (or a tree view, by its header) now, and keeps them sized: whenever the
// view is shown and after every change of its model's rows, values or titles (once the events posted meanwhile
// have run). Call it once the view has its model; a model set later is followed when the number of columns
// changes, or when this is called again (calling it twice is harmless). A view of another kind is left alone.
void fitColumnsToContents(QAbstractItemView &view);

// Sizes one column of the view to its title and its widest value without the limit, from now on (a value
// that names its row and must be read whole: an address, a trigger's or a service's name). It holds across
// the view's models; the user can still resize the column.
void fitColumnWhole(QAbstractItemView &view, int column);

}  // namespace qxs::widgets
