/*
 * libFerrix01.so: the exports of the date families (date and time texts, date arithmetic, month names and time
 * texts), with the conventions of ferrix01.h. Compiles as C11 and as C++.
 *
 * "sep" below is the date separator of the library's format settings, "tsep" its time separator: Brazilian
 * ("/", ":", decimal ",") unless the machine key Software\Qorv\QxS\FormatoRegional says otherwise, read once at
 * the library's first call. A text that must hold a whole number or a date and does not, a date-time outside
 * the years 1 to 9999 and a date that does not exist give FX_ERRO_CONVERSAO.
 */
#ifndef FERRIX01_DATES_H
#define FERRIX01_DATES_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Date and time text conversions ---- */

/* From a date-time. D, M: two digits; Y: the year; Yc: the year, one below 100 moved into 1950..2049. */
FERRIX01_API void DLL_DmaPDma(FxTexto *resultado, FxDataHora data);     /* D M Yc */
FERRIX01_API void DLL_DataPMda(FxTexto *resultado, FxDataHora data);    /* M sep D sep Y */
/* DLL_DataPMda, and " hh tsep nn tsep ss" unless the time is 00:00:00.000. */
FERRIX01_API void DLL_DataPMdaHms(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataPAm(FxTexto *resultado, FxDataHora data);     /* Yc M */
FERRIX01_API int32_t DLL_DataPAmInt(FxDataHora data);                   /* Yc M */
FERRIX01_API int32_t DLL_DataPAmd(FxDataHora data);                     /* Yc M D */
FERRIX01_API void DLL_DataPMa(FxTexto *resultado, FxDataHora data);     /* M sep Yc */
FERRIX01_API void DLL_DataPDm(FxTexto *resultado, FxDataHora data);     /* D "/" M */
FERRIX01_API void DLL_DataPMd(FxTexto *resultado, FxDataHora data);     /* M D */
FERRIX01_API void DLL_StrAno4(FxTexto *resultado, FxDataHora data);     /* Y */
/* 1999 "99", 2000 "00", 2100 "100"; a year before 1900 is a conversion error. */
FERRIX01_API void DLL_StrAno2(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_StrMes(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_StrDia(FxTexto *resultado, FxDataHora data);
FERRIX01_API int32_t DLL_Ano(FxDataHora data); /* Yc */
FERRIX01_API int32_t DLL_Mes(FxDataHora data);
FERRIX01_API int32_t DLL_Dia(FxDataHora data);
FERRIX01_API void DLL_Seculo(FxTexto *resultado, FxDataHora data); /* the first two characters of Y */

/* From a text to a text; "" gives "" (except DLL_AmPMda). Am: "yyyymm", Amd: "yyyymmdd". */
FERRIX01_API void DLL_DmaPMda(FxTexto *resultado, const FxTexto *data);
FERRIX01_API void DLL_MdaPDma(FxTexto *resultado, const FxTexto *data);
FERRIX01_API void DLL_MdaPMa(FxTexto *resultado, const FxTexto *data);
FERRIX01_API void DLL_DmaPMa(FxTexto *resultado, const FxTexto *data);
FERRIX01_API void DLL_DmaPAm(FxTexto *resultado, const FxTexto *data);
FERRIX01_API void DLL_MdaPAm(FxTexto *resultado, const FxTexto *data);
FERRIX01_API void DLL_AmPDma(FxTexto *resultado, const FxTexto *am);
FERRIX01_API void DLL_AmPMda(FxTexto *resultado, const FxTexto *am);
FERRIX01_API void DLL_AmPMa(FxTexto *resultado, const FxTexto *am);
FERRIX01_API void DLL_AmdPDma(FxTexto *resultado, const FxTexto *amd);
FERRIX01_API void DLL_DataPAmdF(FxTexto *resultado, const FxTexto *dma); /* "ddmmyyyy" */
FERRIX01_API void DLL_HoraPHmsF(FxTexto *resultado, const FxTexto *hms); /* "hhnnss" */

/* From a text to a number or a date-time. */
FERRIX01_API int32_t DLL_DmaPAmd(const FxTexto *data);
FERRIX01_API FxDataHora DLL_MdaPData(const FxTexto *data);
FERRIX01_API FxDataHora DLL_AmPData(const FxTexto *am);
FERRIX01_API FxDataHora DLL_AmdPData(const FxTexto *amd);
/* Date fields split by "-" in the order of the format's first letter y, m or d; "T" read as a blank. Never
   fails: a text that does not read gives the current moment. */
FERRIX01_API FxDataHora DLL_DataHoraStrToDateTime(const FxTexto *texto, const FxTexto *formato);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_DATES_H */
