#pragma once

// The element tree of a web service's fields (`MontaArvoreCampos`), shared by the processes editor (the
// fields mapped to a record) and the web-services editor (every element of a service). Rows come in their
// order; each names its element code (CODIGO_WS_CAMPO), its depth (NIVEL), its kind (TIPO_VALOR: 'N'
// element, 'A' attribute, 'T' text) and its name (NOME_CAMPO).

#include <QList>
#include <QString>

#include "dataset/client_data_set.h"

namespace qxs::config {

// The icon of a node by its kind.
enum class OcorrenciaNo { Elemento = 0, Atributo = 1, Texto = 2 };

// One row of the in-memory tree (`cdsSaida`).
struct NoArvore {
    qint64 ID = 0;
    qint64 ID_PAI = 0;  // the root's own id for the rows of level 1; 0: no parent
    QString DESCRICAO;
    qint64 ORDEM = 0;
    QString VALOR;
    OcorrenciaNo OCORRENCIA = OcorrenciaNo::Elemento;
    bool operator==(const NoArvore &) const = default;
};

struct LinhaCampo {
    qint64 codigo = 0;  // CODIGO_WS_CAMPO
    int nivel = 0;      // NIVEL
    QString tipoValor;  // TIPO_VALOR
    QString nome;       // NOME_CAMPO
};

// Walks the rows keeping the current level (from 1), the last node of each level and the root (the first
// row's code). A row whose level differs from the current one, or an element at the current level, becomes
// the last node of its level, under the last node of the level above (under the root below level 2); an
// attribute or text at the current level hangs under the element before it. Nodes in ORDEM (code) order.
QList<NoArvore> MontaArvoreCampos(const QList<LinhaCampo> &linhas);

// The rows of a set with those four columns, in the set's visible order; the cursor does not move.
QList<LinhaCampo> LinhasDoConjunto(const dataset::ClientDataSet &cds);

}  // namespace qxs::config
