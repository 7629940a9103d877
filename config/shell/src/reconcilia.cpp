/*
 * Lets the operator decide what happens to a record whose update failed. reconciliaPorJanela,
 * which FormShow installs in the connection options, turns the error into texts and field rows,
 * shows them in a modal window and maps the answer back to a ReconcileAction.
 */
#include "config/reconcilia.h"

#include "config/janelas_modais.h"

namespace qxs::config {

namespace {

using dataset::ReconcileAction;

// A position past the end gives an empty text, a null value gives "<null>", so the two stay
// distinguishable on screen.
QString texto(const dataset::Cells &valores, qsizetype i) {
    if (i >= static_cast<qsizetype>(valores.size())) return {};
    const db::Value &valor = valores[static_cast<std::size_t>(i)];
    return valor.isNull() ? QStringLiteral("<null>") : valor.toString();
}

}  // namespace

const QList<AcaoReconcilia> &acoesReconcilia() {
    static const QList<AcaoReconcilia> acoes{
        {ReconcileAction::Skip, QStringLiteral("Ignorar")},   {ReconcileAction::Cancel, QStringLiteral("Cancelar")},
        {ReconcileAction::Correct, QStringLiteral("Corrigir")}, {ReconcileAction::Refresh, QStringLiteral("Atualizar")},
        {ReconcileAction::Merge, QStringLiteral("Mesclar")},
    };
    return acoes;
}

QString tipoAlteracao(dataset::ChangeKind tipo) {
    switch (tipo) {
        case dataset::ChangeKind::Insert:
            return QStringLiteral("Inclusão");
        case dataset::ChangeKind::Modify:
            return QStringLiteral("Alteração");
        case dataset::ChangeKind::Delete:
            return QStringLiteral("Exclusão");
    }
    return {};
}

// Pairs definitions and values by position, so both value lists must follow the order of the field
// definitions.
QList<CampoReconcilia> camposReconcilia(const dataset::FieldDefs &campos, const dataset::ReconcileError &erro) {
    QList<CampoReconcilia> linhas;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        CampoReconcilia linha{campos[i].name, texto(erro.original, i), texto(erro.current, i), false};
        // Compares the displayed texts, and only for a modification: "10" against "12" is marked
        // as changed, but an insertion marks no field.
        linha.mudou = erro.kind == dataset::ChangeKind::Modify && linha.original != linha.alterado;
        linhas.append(linha);
    }
    return linhas;
}

dataset::ReconcileAction reconciliaPorJanela(dataset::ClientDataSet &cds, const dataset::ReconcileError &erro) {
    ReconciliaLogica logica{erro.message, tipoAlteracao(erro.kind), camposReconcilia(cds.fieldDefs(), erro),
                            ReconcileAction::Skip};
    QStringList textos{logica.mensagem, logica.tipo};
    for (const CampoReconcilia &c : logica.campos)
        textos.append(c.campo + QStringLiteral(": ") + c.original + QStringLiteral(" -> ") + c.alterado);
    // The window gets a pointer to the local logica, which is valid only until this function
    // returns.
    const RespostaModal resposta = mostraModal({kJanelaReconcilia, kTituloReconcilia, textos, &logica, {}});
    if (!resposta.aceita) return ReconcileAction::Skip;
    for (const AcaoReconcilia &a : acoesReconcilia())
        if (static_cast<int>(a.acao) == resposta.escolha) return a.acao;
    // Reached when the chosen number matches no listed action; the result is then Skip, unless the
    // window changed acao through the pointer.
    return logica.acao;
}

}  // namespace qxs::config
