// The grid family in the companion: each entry checks its handles (NULL: argument error; another class: the
// invalid cast; another thread than the widgets': refused before anything is touched) and runs the routine
// of the component set, keeping its error in this library's error slot.
#include "companion_grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <stdexcept>

#include "dataset/client_data_set.h"
#include "rtl/errors.h"
#include "utility/c_abi.h"
#include "utility/components/data_set_report.h"
#include "utility/components/grid_routines.h"

namespace qxs::utility::gui {

namespace {

// A process with no application object counts as the wrong thread, since there is then no thread
// that could own the controls.
void exigeThreadDosControles() {
    const QCoreApplication *aplicacao = QCoreApplication::instance();
    if (aplicacao == nullptr || QThread::currentThread() != aplicacao->thread())
        throw std::runtime_error("Os controles só podem ser usados na thread da aplicação");
}

// The handle as the Qt class the routine takes.
template <typename T>
T &controle(void *handle, const char *papel) {
    // The null test comes before the thread test, so a null handle gives the argument error on
    // whichever thread it arrives. papel names the parameter in the message.
    if (handle == nullptr) throw std::invalid_argument(std::string(papel) + " nulo");
    exigeThreadDosControles();
    // A cast from void adjusts nothing: the handle must hold the address of the QObject itself,
    // and a pointer to another base of the widget would be read wrongly here.
    auto *objeto = static_cast<QObject *>(handle);
    // The cast accepts T and classes derived from it, so a QTableWidget passes where a QTableView
    // is asked for. Another QObject class gives null and becomes the conversion error below, which
    // names the role, the actual class and the expected one.
    T *resultado = qobject_cast<T *>(objeto);
    if (resultado == nullptr)
        throw rtl::EInvalidCast(QStringLiteral("%1 (%2) não é um %3")
                                    .arg(QLatin1String(papel), QLatin1String(objeto->metaObject()->className()),
                                         QLatin1String(T::staticMetaObject.className())));
    return *resultado;
}

// Unlike a widget handle, this one carries no class information to check: beyond null, the caller
// must guarantee that it is the address of a ClientDataSet.
dataset::ClientDataSet &conjuntoDe(FxConjuntoDados *conjunto) {
    if (conjunto == nullptr) throw std::invalid_argument("Conjunto de dados nulo");
    return *reinterpret_cast<dataset::ClientDataSet *>(conjunto);
}

QRect retanguloDe(const FxRetangulo *r) {
    if (r == nullptr) throw std::invalid_argument("Retângulo nulo");
    // The right and bottom edges of FxRetangulo lie just outside the area, while the corners of a
    // QRect belong to it, hence the minus 1. With esquerda 0 and direita 10 the QRect runs from 0
    // to 9 and is 10 wide.
    return QRect(QPoint(r->esquerda, r->topo), QPoint(r->direita - 1, r->base - 1));
}

void limpaGrid(void *grade) {
    // The qualification utility:: is needed in these entries: they share their names with the
    // routines, and the plain name would find the entry itself.
    abi::executa([&] { utility::limpaGrid(controle<QTableWidget>(grade, "grade")); });
}
void insereLinhaGrid(void *grade, std::int32_t linha) {
    abi::executa([&] { utility::insereLinhaGrid(controle<QTableWidget>(grade, "grade"), linha); });
}
void insereColunaGrid(void *grade, std::int32_t coluna) {
    abi::executa([&] { utility::insereColunaGrid(controle<QTableWidget>(grade, "grade"), coluna); });
}
void removeLinha(void *grade, std::int32_t linha) {
    abi::executa([&] { utility::removeLinha(controle<QTableWidget>(grade, "grade"), linha); });
}
void removeColuna(void *grade, std::int32_t coluna) {
    abi::executa([&] { utility::removeColuna(controle<QTableWidget>(grade, "grade"), coluna); });
}
void trocaLinhasGrid(void *grade, std::int32_t a, std::int32_t b) {
    abi::executa([&] { utility::trocaLinhasGrid(controle<QTableWidget>(grade, "grade"), a, b); });
}
void redimensionaColunas(void *grade) {
    abi::executa([&] { utility::redimensionaColunas(controle<QTableWidget>(grade, "grade")); });
}
void ordenaGrid(void *grade, std::int32_t x, std::int32_t y) {
    // Asks for a QTableView, wider than the QTableWidget of the entries above, so that a data grid
    // is accepted as well.
    abi::executa([&] { utility::ordenaGrid(controle<QTableView>(grade, "grade"), x, y); });
}
void gridZebrado(FxConjuntoDados *conjunto, void *grade, const FxRetangulo *retangulo, std::int32_t colunaDados,
                 std::int32_t coluna, std::int32_t estado) {
    abi::executa([&] {
        // Resolved in a statement of its own, so a bad grid is reported before a bad dataset or
        // rectangle. The order in which those two are converted within the call below is up to the
        // compiler.
        QTableView &g = controle<QTableView>(grade, "grade");
        utility::gridZebrado(conjuntoDe(conjunto), g, retanguloDe(retangulo), colunaDados, coluna, estado);
    });
}
std::int32_t comboFind(void *combo, const FxTexto *texto) {
    // -1 is also what the caller gets when a check or the routine throws; the error slot tells
    // that the call failed.
    return abi::protege<std::int32_t>(
        -1, [&] { return utility::comboFind(controle<QComboBox>(combo, "combo"), abi::texto(texto)); });
}
void limpaControlesFiltro(void *container, void *dono) {
    abi::executa([&] {
        utility::limpaControlesFiltro(controle<QWidget>(container, "container"), controle<QObject>(dono, "dono"));
    });
}
// A failure also answers false, so false alone doesn't prove that the filter controls are empty;
// the error slot separates the two.
bool testaControlesFiltro(void *container, void *dono) {
    return abi::protege(false, [&] {
        return utility::testaControlesFiltro(controle<QWidget>(container, "container"),
                                             controle<QObject>(dono, "dono"));
    });
}
void bloqueiaControles(void *container, void *dono, bool bloqueia) {
    abi::executa([&] {
        utility::bloqueiaControles(controle<QWidget>(container, "container"), controle<QObject>(dono, "dono"),
                                   bloqueia);
    });
}
// No widget takes part here, so neither this entry nor tamanhoCampo goes through controle and its
// thread check.
void salvarComoArquivo(FxConjuntoDados *conjunto, const FxTexto *arquivo) {
    abi::executa([&] { utility::salvarComoArquivo(conjuntoDe(conjunto), abi::texto(arquivo)); });
}
std::int32_t tamanhoCampo(FxCampo campo) {
    return abi::protege<std::int32_t>(0, [&] {
        const dataset::ClientDataSet &conjunto = conjuntoDe(campo.conjunto);
        // indice counts from 0. With two fields, 0 and 1 are valid, while 2 or a negative index
        // throws before fieldDefs is read, and the entry answers 0.
        if (campo.indice < 0 || campo.indice >= conjunto.fieldCount())
            throw std::invalid_argument("Campo " + std::to_string(campo.indice) + " fora do conjunto de dados");
        return utility::tamanhoCampo(conjunto.fieldDefs()[campo.indice]);
    });
}
std::int32_t ultimoErro(QString *mensagem) {
    // mensagem may be null when the caller wants only the class of the error.
    if (mensagem != nullptr) *mensagem = abi::mensagemUltimoErro();
    return abi::classeUltimoErro();
}

}  // namespace

TabelaGrade tabelaGrade() {
    // The order must follow the fields of TabelaGrade. Several entries have the same signature,
    // such as the row and column insertions, so swapping two of those would still compile.
    return {limpaGrid,          insereLinhaGrid,      insereColunaGrid,  removeLinha,       removeColuna,
            trocaLinhasGrid,    redimensionaColunas,  ordenaGrid,        gridZebrado,       comboFind,
            limpaControlesFiltro, testaControlesFiltro, bloqueiaControles, salvarComoArquivo, tamanhoCampo,
            ultimoErro};
}

}  // namespace qxs::utility::gui
