#pragma once

// The field tree of the editors (`cdsSaida` shown): nodes in their order under their parents, fully expanded,
// with an icon by kind. A node whose parent is itself or is not in the tree is a top node.

#include <QTreeWidget>

#include "arvore_campos.h"

namespace qxs::config {

class ArvoreCamposView : public QTreeWidget {
    Q_OBJECT

public:
    explicit ArvoreCamposView(QWidget *parent = nullptr);

    // Shows the nodes; the choice that follows is not reported.
    void mostra(const QList<NoArvore> &nos);
    // The id of the chosen node; 0 without one.
    qint64 idAtual() const;

signals:
    void noEscolhido(qint64 id);

private:
    bool mostrando_ = false;
};

}  // namespace qxs::config
