/*
 * Turns a flat list of nodes into an expanded tree and reports the id of the node that becomes
 * current. mostra() rebuilds the whole tree with mostrando_ set, so the currentItemChanged handler
 * connected in the constructor stays silent until the rebuild ends. The id travels in the item's
 * UserRole data, where both that handler and idAtual() read it.
 */
#include "arvore_campos_view.h"

#include <QHash>
#include <QHeaderView>
#include <QStyle>

namespace qxs::config {

namespace {

QIcon icone(const QStyle *estilo, OcorrenciaNo ocorrencia) {
    switch (ocorrencia) {
        case OcorrenciaNo::Atributo:
            return estilo->standardIcon(QStyle::SP_FileDialogInfoView);
        case OcorrenciaNo::Texto:
            return estilo->standardIcon(QStyle::SP_FileIcon);
        case OcorrenciaNo::Elemento:
            break;
    }
    return estilo->standardIcon(QStyle::SP_DirIcon);
}

}  // namespace

ArvoreCamposView::ArvoreCamposView(QWidget *parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The current item can become null, as when the tree is emptied, so item is tested before
        // its data is read.
        if (!mostrando_ && item) emit noEscolhido(item->data(0, Qt::UserRole).toLongLong());
    });
}

void ArvoreCamposView::mostra(const QList<NoArvore> &nos) {
    mostrando_ = true;
    clear();
    // Every item first: a parent may come after its child in the nodes' order.
    QHash<qint64, QTreeWidgetItem *> itens;
    for (const NoArvore &no : nos) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, no.DESCRICAO);
        item->setData(0, Qt::UserRole, no.ID);
        item->setIcon(0, icone(style(), no.OCORRENCIA));
        itens.insert(no.ID, item);
    }
    for (const NoArvore &no : nos) {
        QTreeWidgetItem *pai = no.ID_PAI == no.ID ? nullptr : itens.value(no.ID_PAI, nullptr);
        if (pai)
            pai->addChild(itens.value(no.ID));
        else
            addTopLevelItem(itens.value(no.ID));
    }
    expandAll();
    mostrando_ = false;
}

qint64 ArvoreCamposView::idAtual() const {
    return currentItem() ? currentItem()->data(0, Qt::UserRole).toLongLong() : 0;
}

}  // namespace qxs::config
