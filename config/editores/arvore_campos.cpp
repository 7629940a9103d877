/*
 * Turns flat field rows into tree nodes that name their parent by code. LinhasDoConjunto reads the
 * rows from a data set, and MontaArvoreCampos links them in one pass. The links depend on row
 * order, so sorting by code comes only after the parents are settled.
 */
#include "arvore_campos.h"

#include <algorithm>
#include <map>

namespace qxs::config {

namespace {

OcorrenciaNo ocorrencia(const QString &tipoValor) {
    if (tipoValor == QLatin1String("A")) return OcorrenciaNo::Atributo;
    if (tipoValor == QLatin1String("T")) return OcorrenciaNo::Texto;
    return OcorrenciaNo::Elemento;
}

int coluna(const dataset::ClientDataSet &cds, const char *nome) {
    return dataset::fieldIndex(cds.fieldDefs(), QLatin1String(nome));
}

}  // namespace

QList<NoArvore> MontaArvoreCampos(const QList<LinhaCampo> &linhas) {
    QList<NoArvore> nos;
    if (linhas.isEmpty()) return nos;
    const qint64 raiz = linhas.first().codigo;
    std::map<int, qint64> ultimoDoNivel;
    int nivelAtual = 1;
    for (const LinhaCampo &linha : linhas) {
        qint64 pai = 0;
        // Rows 10 (level 1, N), 11 (level 2, N), 12 (level 2, A) and 13 (level 2, N) get parents
        // 10, 10, 11 and 10.
        if (linha.nivel != nivelAtual || linha.tipoValor == QLatin1String("N")) {
            ultimoDoNivel[linha.nivel] = linha.codigo;
            nivelAtual = linha.nivel;
            if (linha.nivel < 2) {
                pai = raiz;
            } else if (const auto acima = ultimoDoNivel.find(linha.nivel - 1); acima != ultimoDoNivel.end()) {
                // If no row has filled the level above, the parent stays 0.
                pai = acima->second;
            }
        } else {
            pai = ultimoDoNivel[nivelAtual];
        }
        nos.append({linha.codigo, pai, linha.nome, linha.codigo, linha.nome, ocorrencia(linha.tipoValor)});
    }
    // Stable, so rows sharing a code keep their incoming order.
    std::stable_sort(nos.begin(), nos.end(),
                     [](const NoArvore &a, const NoArvore &b) { return a.ORDEM < b.ORDEM; });
    return nos;
}

QList<LinhaCampo> LinhasDoConjunto(const dataset::ClientDataSet &cds) {
    QList<LinhaCampo> linhas;
    // An inactive set gives an empty list, from which MontaArvoreCampos builds an empty tree.
    if (!cds.isActive()) return linhas;
    const int codigo = coluna(cds, "CODIGO_WS_CAMPO");
    const int nivel = coluna(cds, "NIVEL");
    const int tipoValor = coluna(cds, "TIPO_VALOR");
    const int nome = coluna(cds, "NOME_CAMPO");
    for (int i = 0; i < cds.recordCount(); ++i) {
        LinhaCampo linha;
        linha.codigo = cds.valueAt(i, codigo).toInt();
        linha.nivel = int(cds.valueAt(i, nivel).toInt());
        linha.tipoValor = cds.valueAt(i, tipoValor).toString();
        linha.nome = cds.valueAt(i, nome).toString();
        linhas.append(linha);
    }
    return linhas;
}

}  // namespace qxs::config
