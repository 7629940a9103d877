// The data-grid routines: sorting by a title click and the striped records. The grid is the platform's
// DataGrid, reached through its invokable methods (a library built with the component set holds a copy of
// the class of its own).
#include <QPainter>
#include <QTableView>

#include "control_kinds.h"
#include "dataset/client_data_set.h"
#include "rtl/errors.h"
#include "utility/components/grid_routines.h"

namespace qxs::utility {

namespace {

const QString kMarcador = QStringLiteral("[*]");

void exigeGradeDeDados(const QTableView &grade) {
    if (!kinds::dataGrid(grade))
        throw rtl::EInvalidCast(QStringLiteral("%1 não é uma grade de dados")
                                    .arg(QString::fromLatin1(grade.metaObject()->className())));
}

// Calls the grid's invokable method; tipo is the name of its result type as the method declares it.
template <typename R, typename... Args>
R chama(QTableView &grade, const char *metodo, const char *tipo, Args... args) {
    R resultado{};
    if (!QMetaObject::invokeMethod(&grade, metodo, Qt::DirectConnection, QReturnArgument<R>(tipo, resultado),
                                   args...))
        throw rtl::EInvalidCast(QStringLiteral("A grade não oferece %1").arg(QLatin1String(metodo)));
    return resultado;
}

dataset::ClientDataSet *conjuntoDa(QTableView &grade) {
    return chama<dataset::ClientDataSet *>(grade, "dataSet", "qxs::dataset::ClientDataSet*");
}

}  // namespace

void ordenaGrid(QTableView &grade, int x, int y) {
    exigeGradeDeDados(grade);
    const QPoint celula = chama<QPoint>(grade, "mouseCoord", "QPoint", Q_ARG(int, x), Q_ARG(int, y));
    if (celula.y() != 0 || celula.x() <= 0) return;
    const int colunas = chama<int>(grade, "columnCount", "int");
    for (int i = 0; i < colunas; ++i) {
        QString titulo = chama<QString>(grade, "columnTitle", "QString", Q_ARG(int, i));
        const int onde = titulo.indexOf(kMarcador);
        if (onde < 0) continue;
        titulo.remove(onde, kMarcador.size());
        QMetaObject::invokeMethod(&grade, "setColumnTitle", Qt::DirectConnection, Q_ARG(int, i),
                                  Q_ARG(QString, titulo));
    }
    const int clicada = celula.x() - 1;
    const QString campo = chama<QString>(grade, "columnField", "QString", Q_ARG(int, clicada));
    dataset::ClientDataSet *conjunto = conjuntoDa(grade);
    if (conjunto == nullptr) return;
    const dataset::FieldDefs &campos = conjunto->fieldDefs();
    const int indice = dataset::fieldIndex(campos, campo);
    if (indice < 0 || campos[indice].calculated) return;
    QString ordem = campo;
    if (dataset::fieldIndex(campos, campo + QStringLiteral("_ORD")) >= 0)
        ordem = campo + QStringLiteral("_ORD");
    else if (dataset::fieldIndex(campos, QStringLiteral("_ORDEMLINHA")) >= 0)
        ordem = QStringLiteral("_ORDEMLINHA;") + campo;
    conjunto->setIndexFieldNames(ordem);
    const QString titulo = chama<QString>(grade, "columnTitle", "QString", Q_ARG(int, clicada));
    QMetaObject::invokeMethod(&grade, "setColumnTitle", Qt::DirectConnection, Q_ARG(int, clicada),
                              Q_ARG(QString, titulo + kMarcador));
}

void gridZebrado(dataset::ClientDataSet &conjunto, QTableView &grade, const QRect &retangulo, int colunaDados,
                 int coluna, int estado) {
    exigeGradeDeDados(grade);
    // While the grid paints, the record being drawn stands for the set's current one.
    const int registro = conjuntoDa(grade) == &conjunto ? chama<int>(grade, "drawingRecNo", "int") : conjunto.recNo();
    if (registro % 2 != 0 || (estado & 1) != 0) return;
    QPainter *tela = chama<QPainter *>(grade, "canvas", "QPainter*");
    if (tela == nullptr) return;  // not called from the drawing event
    tela->setBrush(QColor(223, 239, 255));
    tela->fillRect(retangulo, tela->brush());
    QMetaObject::invokeMethod(&grade, "DefaultDrawColumnCell", Qt::DirectConnection, Q_ARG(QRect, retangulo),
                              Q_ARG(int, colunaDados), Q_ARG(int, coluna), Q_ARG(int, estado));
}

}  // namespace qxs::utility
