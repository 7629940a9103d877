#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "engine/layout/command_template.h"
#include "engine/layout/service_document.h"

// Filling the output layout of a service layout document from the rows of its commands
// (MontaResultadoLayout, MontaLoopLayout, PreencheCamposLayout), within the guards that no well-formed
// document meets.
namespace qxs::engine::layout {

// A column value: as the database gave it, and as text (the data set's text of the value).
struct Celula {
    db::Value valor;
    QString texto;
};

struct Linhas {
    QStringList colunas;
    std::vector<std::vector<Celula>> linhas;
};

// Runs a command and reads no more than `maximo` of its rows.
using ExecutaConsulta = std::function<Linhas(const ComandoMontado &comando, qint64 maximo)>;

struct LimitesLayout {
    int linhasPrincipais = 100;         // main rows repeated (the rest is not read)
    qint64 linhasAninhadas = 100'000;   // rows of every nested loop of a run together
    int profundidade = 32;              // nested loops inside one another
};

// PreencheCamposLayout: every "<OU>" + column + "</OU>" (any case) of the lines becomes the row's value of
// that column: trimmed, "\" "!" "#" as blanks (LimpaValorLayout), "##ERRO_BRANCO##" when empty or null,
// held with its stand-ins.
QStringList PreencheCamposLayout(const QStringList &linhas, const Linhas &dados, std::size_t linha);

class PreenchimentoLayout {
public:
    // `valores` fills the nested loops' commands (request values, suffix, functions; its loop is set here).
    PreenchimentoLayout(const DocumentoServico &documento, ValoresComando valores, ExecutaConsulta consulta,
                        LimitesLayout limites = {});

    // The filled lines of the whole layout (without "\" ends): "MAIN" filled from the first main row, the
    // main loop "PRINCIPAL|S" repeated for the first main rows, each nested "#LOOP:" line expanded with the
    // rows of its command, run once per row of its enclosing loop with that row's values. Throws ErroLayout
    // (no main loop, a loop or command not found, a guard passed) and whatever the query raises.
    QStringList MontaResultadoLayout(const Linhas &principais);

private:
    QStringList MontaLoopLayout(const QStringList &linhas, const LacoEnvolvente &envolvente, int profundidade);

    const DocumentoServico &documento_;
    ValoresComando valores_;
    ExecutaConsulta consulta_;
    LimitesLayout limites_;
    qint64 linhasLidas_ = 0;
    int contador_ = 0;
};

// The entries of a loop set from a row: each entry that names a column of the row takes its value.
void DefineValoresLaco(LacoEnvolvente &laco, const Linhas &dados, std::size_t linha);

}  // namespace qxs::engine::layout
