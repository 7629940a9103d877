#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "db/params.h"
#include "db/value.h"
#include "engine/layout/statement_values.h"

// A command of a service layout document in its safe form. The operator's text is read once, respecting
// quoted literals, quoted names and comments, into a template of plain SQL and slots:
//   <IN>name</IN>           a request value (exact case)
//   <#LOOP|S:COLUMN#>       a column of the enclosing loop's current row (any case)
//   #TRATA_SUFIXO#          the dealer's parts suffix
//   <FT>f[a&&b]</FT>        a user function's result
// Filling it gives a statement whose values are bound: a literal that holds slots becomes one bound value
// (its text with the slots filled, values unquoted; written '' when it comes out empty), a slot outside
// literals becomes one bound value (a row value keeps its type). A function's result is statement text
// (the operator's code) and, inside a literal, part of the literal's value. Slots in comments stay text.
// So a request or row value is never SQL text.
namespace qxs::engine::layout {

// The statement and the values bound to its ":NAME" parameters.
struct ComandoMontado {
    QString sql;
    db::Params params;
};

// One column of the enclosing loop's current row.
struct ValorLaco {
    QString nome;     // the column
    db::Value valor;  // as the database gave it (null before the first row)
    QString texto;    // as the layout shows it
};

// The enclosing loop: its name with its mark ("PRINCIPAL|S") and its column entries.
struct LacoEnvolvente {
    QString nome;
    QList<ValorLaco> valores;
};

// What fills the slots of one copy of a command.
struct ValoresComando {
    const QHash<QString, QString> *entradas = nullptr;  // request values by variable name
    QString sufixo;
    const LacoEnvolvente *laco = nullptr;  // none for the main command
    // Resolves one "<FT>…]</FT>" call written with its arguments filled; the result as statement text.
    std::function<QString(const QString &chamada)> chamaFuncao;
    // How values enter the statement. false (the collector): bound, as above, and a call's arguments get a
    // request value with its quotes doubled and "$!@!$" after it. true (the message engine, whose statements
    // go out as text): every value is written as an SQL literal (LiteralSql; a literal holding slots becomes
    // one literal of its filled text, and '' when empty) of the value's text, held with its stand-ins
    // (common/layout_values.h) so that it forges no slot; a call's arguments get the values unchanged. Slots
    // without a value stay as written, so a second filling can fill them.
    bool literais = false;
    // With literais: how a loop row's dates and numbers are written into the statement (TextoValorComando).
    FormaValores forma = FormaValores::Exibicao;
};

class ModeloComando {
public:
    // A command as the document stores it: its lines ended by "\" (they become CR LF line breaks; a text
    // without any "\" is taken whole).
    static ModeloComando le(const QString &comando);

    // One filled copy; its parameters are named ":QXS_V<n>" from the counter on.
    ComandoMontado monta(const ValoresComando &valores, int &contador) const;

    struct Pedaco {
        enum class Tipo { Texto, Literal, Entrada, Laco, Sufixo, Funcao } tipo = Tipo::Texto;
        QString texto;          // Texto: SQL text; Entrada: the variable; Laco: "loop:column"; Funcao: the call
        QList<Pedaco> partes;   // Literal: its content (quotes undoubled) and slots
        QString original;       // Literal: as written, quotes included
    };

private:
    QList<Pedaco> pedacos_;
};

// The union of one filled copy of the command per set of request values, joined by " union ".
ComandoMontado montaUniao(const ModeloComando &modelo, const QList<QHash<QString, QString>> &copias,
                          const ValoresComando &comuns);

}  // namespace qxs::engine::layout
