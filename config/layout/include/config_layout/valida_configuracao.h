#pragma once

// The cross-reference checks of a service layout document before it is saved (ValidaConfiguracao), in this
// order; the first that finds anything is reported and the later ones are not made:
//   1. every "<IN>name</IN>" of a command is an input variable (exact case, as the interpreters match them);
//   2. every "<OU>name</OU>" of a node's value is a whole word of some command (words split at any white
//      space, "." and ",", compared in upper case, as SQL names are);
//   3. every function called in a command ("<FT>name[") is a function of the document (any case);
//   4. every loop node has a command of its name (exact case, as the collector matches loops to commands);
//   5. every function called in a node's value is a function of the document;
//   6. no field holds a character or mark that the document's line format reserves: "\" anywhere, ";" in
//      the fields of variables and nodes (attributes and columns included), "|" or "=" in attribute names,
//      "|" in attribute values and column names, "/" in a node's name, and no variable named "#LOOP_INI…".
// A name used twice and missing is listed twice.

#include <QString>
#include <QStringList>
#include <optional>

#include "common/layout_document.h"

namespace qxs::config {

inline const QString kVariaveisEntrada = QStringLiteral("As seguintes variáveis de entrada não foram localizadas:");
inline const QString kVariaveisSaida = QStringLiteral("As seguintes variáveis de saída não foram localizadas:");
inline const QString kFuncoesComando = QStringLiteral("As seguintes funções não foram localizadas:");
inline const QString kGruposSemComando =
    QStringLiteral("Os seguintes grupos/loop não possuem comando correspondente:");
inline const QString kFuncoesValor = QStringLiteral(
    "As seguintes funções, informadas no campo de valor, não possuem comando correspondente:");
inline const QString kItensReservados =
    QStringLiteral("Os seguintes itens contêm caracteres ou marcas reservados do layout:");

struct FalhaValidacao {
    QString mensagem;   // the check's message
    QStringList nomes;  // what it found, in document order
    // The dialog's text: the message, CR LF, "[", the names joined by ",", "].".
    QString texto() const;
};

std::optional<FalhaValidacao> ValidaConfiguracao(const common::LayoutDocument &documento);

// The name a function is called by: its NOME cut before the first "(" (or the first ":" when it has none),
// trimmed; the name the function test calls (leCabecalho).
QString NomeChamada(const QString &nomeFuncao);
// The names of the functions a text calls: each "<FT>" up to the next "[" (at most 1000), trimmed.
QStringList FuncoesChamadas(const QString &texto);

}  // namespace qxs::config
