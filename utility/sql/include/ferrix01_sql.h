/*
 * libFerrix01.so: the exports of the SQL text families (per-database date literals, the SQL dialect converter,
 * price-table SQL), with the conventions of ferrix01.h. Compiles as C11 and as C++.
 *
 * A database kind is a text: "ORACLE"/"OR", "INTERBASE"/"IB", "SQLSERVER", "INFORMIX", "DB2".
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

/* The price-table step for every kind, then the SQL Server rewriting when the upper-cased kind is SQLSERVER. */
FERRIX01_API void DLL_CompatBanco(FxTexto *resultado, const FxTexto *sql, const FxTexto *banco, int32_t revenda,
                                  bool aceitaDoisPontos);

/* ---- Price-table SQL ---- */

FERRIX01_API void DLL_VerificaTabelaPreco(FxTexto *resultado, const FxTexto *sql, int32_t revenda,
                                          bool aceitaDoisPontos);
/* coluna and prefixo are SQL names of the caller's own statement, inserted unchanged. */
FERRIX01_API void DLL_GeraSQLTabelaPreco(FxTexto *resultado, const FxTexto *coluna, const FxTexto *prefixo,
                                         int32_t revenda);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_SQL_H */
