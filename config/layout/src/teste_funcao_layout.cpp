/*
 * Lets the functions held in a layout document run through TestaFuncao, which works on a dataset.
 * The function list is copied into an in-memory dataset for each test, and ResultadoDoTeste wraps
 * this as the callback that SubstituiFuncoes uses to replace calls in a command.
 */
#include "config_layout/teste_funcao_layout.h"

#include "config/cadastro_funcoes.h"
#include "config_layout/valida_configuracao.h"

namespace qxs::config {

namespace {

const QString kChave = QStringLiteral("ID");

}  // namespace

std::unique_ptr<dataset::ClientDataSet> ConjuntoFuncoes(const QList<common::FuncaoFonte> &funcoes) {
    auto cds = std::make_unique<dataset::ClientDataSet>();
    dataset::FieldDefs campos;
    campos.append({kChave, dataset::FieldType::Integer});
    campos.append({QStringLiteral("NOME"), dataset::FieldType::String, 100});
    campos.append({QStringLiteral("COMANDO"), dataset::FieldType::Memo});
    cds->setFieldDefs(campos);
    cds->createDataSet();
    // These rows are a throwaway copy, so no change log is needed for them.
    cds->setLogChanges(false);
    for (const common::FuncaoFonte &f : funcoes) {
        cds->append();
        cds->field(kChave).setValue(db::Value(qint64(f.id)));
        cds->field(QStringLiteral("NOME")).setValue(db::Value(f.nome));
        cds->field(QStringLiteral("COMANDO")).setValue(db::Value(f.comando));
        cds->post();
    }
    // The appends leave the cursor on the last row; readers start from the first.
    cds->first();
    return cds;
}

QString TestaFuncaoDocumento(const QString &cabecalho, bool mostra, const QList<common::FuncaoFonte> &funcoes,
                             engine::TdmQxCModulos &modulos) {
    const std::unique_ptr<dataset::ClientDataSet> biblioteca = ConjuntoFuncoes(funcoes);
    return TestaFuncao(cabecalho, mostra, *biblioteca, modulos, kChave);
}

// The returned callback keeps a reference to modulos, which must outlive it. The first function
// whose name matches, ignoring case, is run without display; an unknown name gives an empty
// string.
ResultadoFuncao ResultadoDoTeste(engine::TdmQxCModulos &modulos) {
    return [&modulos](const QString &chamada, const QList<common::FuncaoFonte> &funcoes) {
        const QString nome = FuncoesChamadas(chamada).value(0);
        for (const common::FuncaoFonte &f : funcoes)
            if (NomeChamada(f.nome).compare(nome, Qt::CaseInsensitive) == 0)
                return TestaFuncaoDocumento(f.nome, false, funcoes, modulos);
        return QString();
    };
}

}  // namespace qxs::config
