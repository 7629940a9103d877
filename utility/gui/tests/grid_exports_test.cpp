// The grid family through libFerrix01.so in a program that links the component set itself, so that the
// program and the library's companion each hold a copy of the classes, as such a caller does: every export
// once, the program's own TEditNumero, TDatePicker and DataGrid recognised, and the errors of a NULL handle,
// a handle of another class and a call from another thread.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <thread>

#include "dataset/data_source.h"
#include "ferrix01_grid.h"
#include "utility/components/date_picker.h"
#include "utility/components/edit_numero.h"
#include "widgets/data_grid.h"

namespace {

using namespace qxs::dataset;

// The library's exports, looked up by name.
struct Ferrix01 {
    Ferrix01() {
        // RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded later, and
        // RTLD_NOW makes an unresolved function fail here rather than at its first call.
        handle = ::dlopen(FERRIX01_BIBLIOTECA, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << ::dlerror();
    }
    // The loader knows no types: F must match the export's real signature. A missing name records
    // a test failure that quotes it.
    template <typename F>
    F get(const char *name) const {
        void *symbol = handle ? ::dlsym(handle, name) : nullptr;
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F>(symbol);
    }
    // The class of the last error, its message in *message.
    int32_t lastError(QString *message = nullptr) const {
        FxTexto text{};
        const int32_t kind = get<int32_t (*)(FxTexto *)>("FX_UltimoErro")(&text);
        // The QString takes its own copy of the characters, which has to happen before
        // FX_LiberaTexto gives the buffer back to the library.
        if (message) *message = QString(reinterpret_cast<const QChar *>(text.dados), text.tamanho);
        get<void (*)(FxTexto *)>("FX_LiberaTexto")(&text);
        return kind;
    }
    void *handle = nullptr;  // kept open: Qt keeps one-time allocations of a library until the process ends
};

// Opened at the first use and shared by all tests of the program, so the error slot read by one
// test belongs to the same library that the calls went to.
const Ferrix01 &ferrix01() {
    static const Ferrix01 library;
    return library;
}

// Takes both the type and the looked-up string from one name, so the call is checked against the
// declaration in the header.
#define FX(name) ferrix01().get<decltype(&name)>(#name)

// Borrows the characters of s without copying them. The string must outlive the FxTexto, which is
// why the callers keep it in a named variable.
FxTexto texto(const QString &s) {
    return FxTexto{reinterpret_cast<char16_t *>(const_cast<QChar *>(s.constData())), int32_t(s.size())};
}

FieldDef def(const QString &name, FieldType type = FieldType::String) {
    FieldDef f;
    f.name = name;
    f.type = type;
    // The same size for each field, whatever its type; it is the 10 that the DLL_TamanhoCampo
    // check expects for IDADE.
    f.size = 10;
    return f;
}

// Writes the grid on one line, columns separated by a space and rows by " / ". A cell without an
// item and one with an empty text both appear as "_", so the comparison doesn't depend on which of
// them an export leaves.
std::string cells(const QTableWidget &grid) {
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString text = grid.item(r, c) ? grid.item(r, c)->text() : QString();
            row << (text.isEmpty() ? "_" : text);
        }
        rows << row.join(' ');
    }
    return rows.join(" / ").toStdString();
}

}  // namespace

TEST(GridExports, TheStringGridAndComboExports) {
    QTableWidget grid(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) grid.setItem(r, c, new QTableWidgetItem(QString("%1%2").arg(r).arg(c)));
    // The grid starts as "00 01 / 10 11", each text being row and column. The new row 0 pushes
    // both rows down, then the new column 1 goes between the two old ones.
    FX(DLL_InsereLinhaGrid)(&grid, 0);
    FX(DLL_InsereColunaGrid)(&grid, 1);
    EXPECT_EQ(cells(grid), "_ _ _ / 00 _ 01 / 10 _ 11");
    // Swapping rows 1 and 2 gives "_ _ _ / 10 _ 11 / 00 _ 01". Without column 0 that is "_ _ / _
    // 11 / _ 01", and without row 0 the text expected below.
    FX(DLL_TrocaLinhasGrid)(&grid, 1, 2);
    FX(DLL_RemoveColuna)(&grid, 0);
    FX(DLL_RemoveLinha)(&grid, 0);
    EXPECT_EQ(cells(grid), "_ 11 / _ 01");
    FX(DLL_RedimensionaColunas)(&grid);
    EXPECT_EQ(grid.columnWidth(1), 84);
    FX(DLL_LimpaGrid)(&grid);
    // Clearing empties the cells but keeps the two rows and two columns.
    EXPECT_EQ(cells(grid), "_ _ / _ _");
    EXPECT_EQ(ferrix01().lastError(), FX_SEM_ERRO);

    QComboBox combo;
    combo.addItems({"a", "b", "a"});
    const QString a = "a";
    const FxTexto ta = texto(a);
    // "a" stands at 0 and at 2, and the answer is the later one.
    EXPECT_EQ(FX(DLL_ComboFind)(&combo, &ta), 2);
}

TEST(GridExports, ThePanelExportsKnowTheProgramsOwnEditAndPicker) {
    QWidget form;
    auto *panel = new QWidget(&form);
    auto *numero = new qxs::utility::TEditNumero(panel);
    auto *picker = new qxs::utility::TDatePicker(panel);
    // Leaves the picker without a date, so the first check starts from a panel with nothing filled
    // in.
    picker->Clear();
    EXPECT_FALSE(FX(DLL_TestaControlesFiltro)(panel, &form));
    picker->SetText("05/03/2026");  // a date alone, which only the picker's own rule sees
    EXPECT_TRUE(FX(DLL_TestaControlesFiltro)(panel, &form));
    // Fills the second control too, so that the clearing below has both an edit and a picker to
    // reset.
    numero->setProperty("Text", "12");
    FX(DLL_LimpaControlesFiltro)(panel, &form);
    EXPECT_EQ(picker->property("Date").toDouble(), 0);
    EXPECT_EQ(numero->property("Value").toDouble(), 0);
    EXPECT_FALSE(FX(DLL_TestaControlesFiltro)(panel, &form));
    FX(DLL_BloqueiaControles)(panel, &form, true);
    EXPECT_FALSE(numero->isEnabled());
    EXPECT_FALSE(picker->property("Enabled").toBool());
    FX(DLL_BloqueiaControles)(panel, &form, false);
    EXPECT_TRUE(picker->property("Enabled").toBool());
    EXPECT_EQ(ferrix01().lastError(), FX_SEM_ERRO);
}

TEST(GridExports, TheDataGridAndReportExportsOnTheProgramsOwnGridAndSet) {
    ClientDataSet set;
    Packet p;
    p.fields = {def("NOME"), def("IDADE", FieldType::Integer)};
    p.rows = {{"Carla", 30}, {"Ana", 20}, {"Bruno", 25}};
    set.loadPacket(p);
    DataSource source(&set);
    qxs::widgets::DataGrid grid;
    grid.setDataSource(&source);
    grid.resize(300, 200);
    grid.show();
    // Lets the shown grid be laid out first; the header geometry and column positions read next
    // depend on it.
    QApplication::processEvents();
    const QRect titles = grid.horizontalHeader()->geometry();
    // Aims at the title of column 0: 5 pixels inside its left edge and halfway down the header.
    FX(DLL_OrdenaGrid)(&grid, titles.left() + grid.columnViewportPosition(0) + 5, titles.center().y());
    EXPECT_EQ(ferrix01().lastError(), FX_SEM_ERRO);
    EXPECT_EQ(set.indexFieldNames(), "NOME");
    EXPECT_EQ(grid.columnTitle(0), "NOME[*]");

    auto *set_ = reinterpret_cast<FxConjuntoDados *>(&set);
    grid.OnDrawColumnCell = [&](const QRect &r, int dataColumn, int column, int state) {
        // right() and bottom() of a QRect are the last pixels inside it, so 1 is added for the
        // outer edges of FxRetangulo. A cell from 0 to 59 is passed as 0 and 60, and the library
        // turns it back into 0 to 59.
        const FxRetangulo rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        FX(DLL_GridZebrado)(set_, &grid, &rect, dataColumn, column, state);
    };
    // A selected cell could be painted in another colour and hide the stripe that is sampled
    // below.
    grid.clearSelection();
    const QImage shot = grid.viewport()->grab().toImage();
    // Samples row 1, the second one, 3 pixels below its top. The image is in device pixels, so the
    // point is scaled: at a ratio of 2, x 60 becomes 120.
    EXPECT_EQ(shot.pixelColor(QPoint(60, grid.rowViewportPosition(1) + 3) * shot.devicePixelRatio()),
              QColor(223, 239, 255));
    EXPECT_EQ(ferrix01().lastError(), FX_SEM_ERRO);

    EXPECT_EQ(FX(DLL_TamanhoCampo)(FxCampo{set_, 1}), 10);
    // The set has two fields, so index 2 is the first one outside it: the answer is 0 and the
    // error slot is set.
    EXPECT_EQ(FX(DLL_TamanhoCampo)(FxCampo{set_, 2}), 0);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_ARGUMENTO);
    QTemporaryDir dir;
    const QString file = dir.filePath("relatorio.txt");
    const FxTexto name = texto(file);
    FX(DLL_SalvarComoArquivo)(set_, &name);
    EXPECT_EQ(ferrix01().lastError(), FX_SEM_ERRO);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().endsWith("             Selecionados: 3 registros\r\n"));
}

TEST(GridExports, NullHandlesOtherClassesAndOtherThreadsSetTheErrorSlot) {
    QComboBox combo;
    QTableWidget stringGrid(1, 1);
    QWidget form;
    FX(DLL_LimpaGrid)(nullptr);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_ARGUMENTO);
    FX(DLL_LimpaControlesFiltro)(&form, nullptr);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_ARGUMENTO);
    FX(DLL_SalvarComoArquivo)(nullptr, nullptr);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_ARGUMENTO);
    FX(DLL_LimpaGrid)(&combo);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_CONVERSAO_TIPO);
    // The handle is a widget of the wrong class, so the answer is the failure value -1.
    EXPECT_EQ(FX(DLL_ComboFind)(&stringGrid, nullptr), -1);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_CONVERSAO_TIPO);
    // A QTableWidget is also a QTableView and passes the handle check, so this conversion error
    // comes from the sorting routine itself.
    FX(DLL_OrdenaGrid)(&stringGrid, 1, 1);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_CONVERSAO_TIPO);
    // The row doesn't exist: the call is refused as a bad argument and the single row stays.
    FX(DLL_RemoveLinha)(&stringGrid, 99);
    EXPECT_EQ(ferrix01().lastError(), FX_ERRO_ARGUMENTO);
    EXPECT_EQ(stringGrid.rowCount(), 1);

    int32_t kind = FX_SEM_ERRO;
    std::thread other([&] {
        FX(DLL_InsereLinhaGrid)(&stringGrid, 0);
        // The error is read in the thread that made the call, right after it. join() comes before
        // kind is compared, so the main thread sees the value written here.
        kind = ferrix01().lastError();
    });
    other.join();
    EXPECT_EQ(kind, FX_ERRO_OUTRO);
    EXPECT_EQ(stringGrid.rowCount(), 1);
}
