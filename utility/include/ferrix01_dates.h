/*
 * libFerrix01.so: the exports of the date families (date and time texts, date arithmetic, month names and
 * time texts), with the conventions of ferrix01.h. Compiles as C11 and as C++.
 *
 * "sep" below is the date separator of the library's format settings, "tsep" its time separator: Brazilian
 * ("/", ":", decimal ",") unless the machine key Software\Qorv\QxS\FormatoRegional says otherwise, read once
 * at the library's first call. A text that must hold a whole number or a date and does not, a date-time
 * outside the years 1 to 9999 and a date that does not exist give FX_ERRO_CONVERSAO.
 */
#ifndef FERRIX01_DATES_H
#define FERRIX01_DATES_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Date and time text conversions ---- */

/* From a date-time. D, M: two digits; Y: the year; Yc: the year, one below 100 moved into 1950..2049. */
FERRIX01_API void DLL_DmaPDma(FxTexto *resultado, FxDataHora data);  /* D M Yc */
FERRIX01_API void DLL_DataPMda(FxTexto *resultado, FxDataHora data); /* M sep D sep Y */
/* DLL_DataPMda, and " hh tsep nn tsep ss" unless the time is 00:00:00.000. */
FERRIX01_API void DLL_DataPMdaHms(FxTexto *resultado, FxDataHora data);
FERRIX01_API void DLL_DataPAm(FxTexto *resultado, FxDataHora data); /* Yc M */
FERRIX01_API int32_t DLL_DataPAmInt(FxDataHora data);               /* Yc M */
FERRIX01_API int32_t DLL_DataPAmd(FxDataHora data);                 /* Yc M D */
FERRIX01_API void DLL_DataPMa(FxTexto *resultado, FxDataHora data); /* M sep Yc */
FERRIX01_API void DLL_DataPDm(FxTexto *resultado, FxDataHora data); /* D "/" M */
FERRIX01_API void DLL_DataPMd(FxTexto *resultado, FxDataHora data); /* M D */
FERRIX01_API void DLL_StrAno4(FxTexto *resultado, FxDataHora data); /* Y */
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

/* ---- Date arithmetic and calendar routines ---- */

/* Gregorian leap year. */
FERRIX01_API bool DLL_AnoBissexto(uint16_t ano);
/* Forward the day is kept and clamped to the month's length; backward a day that ends its month (30 or 31; 28
   or 29 of February) goes to the end of the target month. The time of day is kept. */
FERRIX01_API FxDataHora DLL_SomaMes(FxDataHora data, int32_t meses);
FERRIX01_API FxDataHora DLL_SomaAno(FxDataHora data, int32_t anos);
/* "yyyymm" moved by that many months: the year in decimal and the month in two digits. */
FERRIX01_API void DLL_SomaMesAnoMes(FxTexto *resultado, const FxTexto *anoMes, int32_t meses);
/* a - b in months (days ignored). */
FERRIX01_API int32_t DLL_DifMes(FxDataHora a, FxDataHora b);
/* b - a in months, of two "yyyymm" texts. */
FERRIX01_API int32_t DLL_DifAnoMes(const FxTexto *a, const FxTexto *b);
/* Day of the year and day count from 1 January of year 1, every year divisible by 4 counted as leap. */
FERRIX01_API int32_t DLL_DataJuliana(FxDataHora data);
FERRIX01_API int32_t DLL_Juliano(FxDataHora data);
/* The weekday's name: idioma 1 Portuguese, 2 Spanish, any other "". */
FERRIX01_API void DLL_DiaSemana(FxTexto *resultado, FxDataHora data, int32_t idioma);
FERRIX01_API FxDataHora DLL_UltimoDiaTdt(FxDataHora data);
/* Of a day-first text: the month's last day as dd sep mm sep yyyy. */
FERRIX01_API void DLL_UltimoDiaStr(FxTexto *resultado, const FxTexto *data);
FERRIX01_API FxDataHora DLL_PrimeiroDiaTdt(FxDataHora data);
FERRIX01_API FxDataHora DLL_PrimeiroDiaMes(FxDataHora data);
/* "01" sep DLL_DmaPMa(data). */
FERRIX01_API void DLL_PrimeiroDiaStr(FxTexto *resultado, const FxTexto *data);
/* The Sunday on or before, the Saturday on or after; the time of day is kept. */
FERRIX01_API FxDataHora DLL_PrimDiaSem(FxDataHora data);
FERRIX01_API FxDataHora DLL_UltDiaSem(FxDataHora data);

/* ---- Month names and time texts ---- */

/* Language: 1 Portuguese, 2 Spanish. A month outside 1 to 12 (or, in DLL_AmPMesAnoO, another language) keeps
   its two characters in place of the name. */
FERRIX01_API void DLL_AmPMesAno(FxTexto *resultado, const FxTexto *anoMes); /* "202403": "Mar 2024" */
/* "03/2024" or "032024": "Mar 2024" */
FERRIX01_API void DLL_MaPMesAno(FxTexto *resultado, const FxTexto *mesAno);
/* "202403", 1: "Março 2024"; "" when the month part is empty. */
FERRIX01_API void DLL_AmPMesAnoO(FxTexto *resultado, const FxTexto *anoMes, int32_t idioma);
/* "3", 1: "MAR"; Spanish for any language but 1; "" outside 1 to 12. */
FERRIX01_API void DLL_MesPMesExt3Pos(FxTexto *resultado, const FxTexto *mes, int32_t idioma);
/* 3, 1: "Março"; Spanish for any language but 1; "" outside 1 to 12. */
FERRIX01_API void DLL_DescMes(FxTexto *resultado, int32_t mes, uint8_t idioma);
/* "Dez": 12; 1 for any other text. */
FERRIX01_API int32_t DLL_RetornaMes(const FxTexto *nome);
/* "FEV 24", 1: "202402"; "" for a name not of that language or another language. */
FERRIX01_API void DLL_MesAnoPAm(FxTexto *resultado, const FxTexto *mesAno, int32_t idioma);
/* "FEV 24": "01" sep "02" sep "2024". */
FERRIX01_API void DLL_MesAnoPDma(FxTexto *resultado, const FxTexto *mesAno);
/* "3661": "01:01:01"; hours of 100 and more written whole; a negative count is a conversion error. */
FERRIX01_API void DLL_SegPHms(FxTexto *resultado, const FxTexto *segundos);
/* 8.3: 08:30, 8.05: 08:05; 8.75 is a conversion error. */
FERRIX01_API FxDataHora DLL_FloatToTime(double horasMinutos);
/* 08:30: 8.3 (seconds dropped). */
FERRIX01_API double DLL_TimeToFloat(FxDataHora hora);
/* The span between two moments: " 1 h 2 m 5 s", "0" under a second; naoUsado is not read. */
FERRIX01_API void DLL_DuracaoHMS(FxTexto *resultado, FxDataHora a, FxDataHora b, int32_t naoUsado);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_DATES_H */
