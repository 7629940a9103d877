/*
 * libFerrix01.so: the exports of the SQL text families (per-database date literals, the SQL dialect
 * converter, price-table SQL), with the conventions of ferrix01.h. Compiles as C11 and as C++.
 *
 * A database kind is a text: "ORACLE"/"OR", "INTERBASE"/"IB", "SQLSERVER", "INFORMIX", "DB2".
 *
 * The value and list builders write every value that goes into the statement unquoted as a numeric literal
 * only (blanks, an optional sign, digits with at most one ".", an optional exponent, blanks; or NULL):
 * anything else is FX_ERRO_CONVERSAO naming the value. Quoted values have their single quotes doubled (or,
 * in quoted IN lists, removed); a value holding U+0000 is FX_ERRO_CONVERSAO. Column names, operators,
 * expressions and database kinds are trusted SQL text of the caller and go in unchanged.
 */
#ifndef FERRIX01_SQL_H
#define FERRIX01_SQL_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Per-database SQL date literals ---- */

FERRIX01_API void DLL_DataPSql(FxTexto *resultado, FxDataHora data, const FxTexto *banco);
FERRIX01_API void DLL_DataHoraPSql(FxTexto *resultado, FxDataHora data, const FxTexto *banco);
FERRIX01_API void DLL_HoraPSql(FxTexto *resultado, FxDataHora data, const FxTexto *banco);
/* data in the short date format of the library's settings; FX_ERRO_CONVERSAO when it is not a date. */
FERRIX01_API void DLL_DmaPSql(FxTexto *resultado, const FxTexto *data, const FxTexto *banco);
/* expressao: trusted SQL text of the caller (a column or an expression), inserted unchanged. */
FERRIX01_API void DLL_TiraHoraDaDataPSql(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco);
FERRIX01_API void DLL_MesPSQL(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco);
FERRIX01_API void DLL_AnoPSQL(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco);
FERRIX01_API void DLL_DataPDtOra(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataHoraPDtHrORA(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_HoraPHrOra(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataPDtIB(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataHoraPDtHrIB(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_HoraPHrIB(FxTexto *resultado, FxDataHora data);
/* The SQL Server literals are day first: the session runs with SET DATEFORMAT dmy. */
FERRIX01_API void DLL_DataPDtSQL(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataHoraPDtHrSQL(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataPDtInformix(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataPDtDB2(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataPDtPkw(FxTexto *resultado, FxDataHora data);
/* data: day first, split at the date separator; day and month of one or two digits and a year of digits,
   otherwise FX_ERRO_CONVERSAO. */
FERRIX01_API void DLL_DmaPDtOra(FxTexto *resultado, const FxTexto *data);

/* ---- SQL dialect converter ---- */

/* The price-table step for every kind, then the SQL Server rewriting when the upper-cased kind is SQLSERVER.
 */
FERRIX01_API void DLL_CompatBanco(FxTexto *resultado, const FxTexto *sql, const FxTexto *banco,
                                  int32_t revenda, bool aceitaDoisPontos);

/* ---- Price-table SQL ---- */

FERRIX01_API void DLL_VerificaTabelaPreco(FxTexto *resultado, const FxTexto *sql, int32_t revenda,
                                          bool aceitaDoisPontos);
/* coluna and prefixo are SQL names of the caller's own statement, inserted unchanged. */
FERRIX01_API void DLL_GeraSQLTabelaPreco(FxTexto *resultado, const FxTexto *coluna, const FxTexto *prefixo,
                                         int32_t revenda);

/* ---- SQL value literals ---- */

/* valor: "" gives "NULL,"; tipo "A" quoted, "D" a date in the short date format, "F" a number in the
   library's number settings, "N" a numeric literal; each followed by ","; another tipo gives "". */
FERRIX01_API void DLL_AddSQL(FxTexto *resultado, const FxTexto *valor, const FxTexto *tipo,
                             const FxTexto *banco);
FERRIX01_API void DLL_AddSQLValStr(FxTexto *resultado, const FxTexto *valor);
FERRIX01_API void DLL_AddSQLValDtm(FxTexto *resultado, FxDataHora valor, const FxTexto *banco);
/* "." as decimal separator; FX_ERRO_CONVERSAO for NaN and the infinities. */
FERRIX01_API void DLL_AddSQLValDbl(FxTexto *resultado, double valor, double marcaNula);
FERRIX01_API void DLL_AddSQLValInt(FxTexto *resultado, int32_t valor, double marcaNula);
/* expressao: trusted SQL text. "trim( trailing ' ' from x)" for INTERBASE, IB, FIREBIRD and F, else
   "rtrim( x)". */
FERRIX01_API void DLL_RTrimSQL(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco);
FERRIX01_API void DLL_TrocaValorVeskUtils(FxTexto *resultado, const FxTexto *valor);
FERRIX01_API void DLL_TrocaStringVeskUtils(FxTexto *resultado, const FxTexto *valor);
FERRIX01_API void DLL_TrocaDataHoraVeskUtils(FxTexto *resultado, FxDataHora valor, const FxTexto *banco);

/* ---- SQL list conditions ---- */

/* coluna and operador: trusted SQL text. tamanho 0 with two or more items is FX_ERRO_DIVISAO_POR_ZERO; a
   negative size acts as its absolute value. */
FERRIX01_API void DLL_AjustaInSelectIn(FxTexto *resultado, const FxTexto *coluna, const FxTexto *lista,
                                       const FxTexto *operador, int32_t tamanho, bool aspas);
FERRIX01_API void DLL_AjustaInSelectQtd(FxTexto *resultado, const FxTexto *coluna, const FxTexto *lista,
                                        int32_t tamanho, bool aspas);
/* The column names are trusted SQL text; forma 0, 1 or 2, another is FX_ERRO_ARGUMENTO. */
FERRIX01_API void DLL_SQLEmpresaRevendaVeskUtils(FxTexto *resultado, const FxTexto *lista,
                                                 const FxTexto *colunaEmpresa, const FxTexto *colunaRevenda,
                                                 int32_t forma);
FERRIX01_API void DLL_SQLEmpresaDeEmpresaRevenda(FxTexto *resultado, const FxTexto *lista);
/* colunas: trusted SQL text, ";"-separated. A malformed record is FX_ERRO_CONVERSAO naming its number. */
FERRIX01_API void DLL_SQLChaveCompostaVeskUtils(FxTexto *resultado, const FxTexto *registros,
                                                const FxTexto *colunas, const FxTexto *separadorValor,
                                                const FxTexto *separadorRegistro, const FxTexto *tipos);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_SQL_H */
