#pragma once

// The reconcile dialog of the configuration program: when the server refuses a change of a set that saves
// itself, the window "TReconcileErrorForm" shows the server's error, the kind of change and each field's
// original and changed values, and the operator chooses what the set does with the change (the data-set
// layer's actions). The program installs reconciliaPorJanela as its connection module's reconcile handler.

#include <QList>
#include <QString>

#include "dataset/client_data_set.h"

namespace qxs::config {

inline const QString kJanelaReconcilia = QStringLiteral("TReconcileErrorForm");
inline const QString kTituloReconcilia = QStringLiteral("Erro de Atualização");

// The actions offered, in the order shown, with their captions.
struct AcaoReconcilia {
    dataset::ReconcileAction acao;
    QString legenda;
};
const QList<AcaoReconcilia> &acoesReconcilia();

// "Inclusão", "Alteração" or "Exclusão".
QString tipoAlteracao(dataset::ChangeKind tipo);

struct CampoReconcilia {
    QString campo;
    QString original;  // "<null>" for a null value; empty for an insert
    QString alterado;  // likewise; empty for a delete
    bool mudou = false;
};
// One line per field of the set.
QList<CampoReconcilia> camposReconcilia(const dataset::FieldDefs &campos, const dataset::ReconcileError &erro);

// What the window's logic holds: the error and its fields, and the action chosen (Skip until one is).
struct ReconciliaLogica {
    QString mensagem;
    QString tipo;
    QList<CampoReconcilia> campos;
    dataset::ReconcileAction acao = dataset::ReconcileAction::Skip;
};

// The handler: shows the window (texts: the message, the kind, then "field: original -> changed" per field)
// and returns the action chosen; a window closed without a choice skips the change (it stays pending).
dataset::ReconcileAction reconciliaPorJanela(dataset::ClientDataSet &cds, const dataset::ReconcileError &erro);

}  // namespace qxs::config
