#pragma once

// The small computations of the engine module and the staging preparer, without a server: time stamps, the
// error-indicator list, the user-function unit text and calling convention, and the text helpers.

#include <QList>
#include <QString>
#include <QStringList>

#include "rtl/datetime.h"

namespace qxs::services {

// "yyyymmddhhnnsszzz": 17 digits, each part zero-padded.
QString DataHoraCompacta(rtl::DateTime valor);

// The indicators of INDICATIVO_ERRO (trimmed first): the texts between "<" and ">"; the search for each ">"
// looks only at the 200 characters after its "<", and an indicator that does not close there ends the list.
QStringList LeIndicativosErro(const QString &indicativos);
// True when the text holds any of the indicators (a case-sensitive substring).
bool ContemIndicativo(const QStringList &indicativos, const QString &texto);

// The user-function unit: "Unit QxCQorvPascal;", an empty line, each function's source followed by an
// empty line, "end."; lines end in LF.
QString MontaUnidadeFuncoes(const QStringList &comandos);

// A user-function call as a field's FUNCAO writes it: "NAME" or "NAME(arg, arg, ...)".
struct ChamadaFuncao {
    QString nome;
    QStringList argumentos;
};
// The name is the trimmed text up to its first "("; the arguments, when there is a "(", are the at most 300
// characters after it, cut before the first ")", trimmed and split at each "," into trimmed pieces; a piece
// reading "<VALOR>" in any case is the field's value. An empty argument text gives no arguments.
ChamadaFuncao LeChamadaFuncao(const QString &funcao, const QString &valor);

// The value with its first "." turned into "," when the separator is ",", its first "," turned into "."
// when it is "."; any other separator leaves it.
QString AplicaSeparadorDecimal(const QString &valor, const QString &separador);

// The marker of the SQL complement in a record's source query.
inline const QString kMarcaComplemento = QStringLiteral("<!COMPLE>");
// The name of the one parameter that every marker becomes.
inline const QString kParametroComplemento = QStringLiteral("QXS_COMPLEMENTO");
// Every marker replaced by the complement as text. Never used to run a statement: the complement is bound.
QString PreparaCommandText(const QString &comando, const QString &complemento);
// Every marker replaced by ":" + kParametroComplemento.
QString ComplementoComoParametro(const QString &comando);

// The text before the first "ORDER BY", else before the first "order by"; the whole text when neither.
QString RetiraOrderBy(const QString &comando);
// The lines that do not begin with "--" after trimming, each after a blank, with every double quote turned
// into a single quote.
QString Retira_Comentarios(const QString &texto);
// The runs of digits of a POSICOES_SQL text, as numbers in order ("1;2, 10" gives 1, 2, 10).
QList<int> PosicoesDoTexto(const QString &posicoes);

}  // namespace qxs::services
