// Exports of the date and time text conversions.
#include "utility/date_texts.h"

#include "ferrix01_dates.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

// Despite a name like those of the text-to-text conversions further down, this one takes a date
// value. The input type has to be read from the signature.
void DLL_DmaPDma(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return dmaPDma(data); });
}

void DLL_DataPMda(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return dataPMda(data); });
}

void DLL_DataPMdaHms(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return dataPMdaHms(data); });
}

void DLL_DataPAm(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return dataPAm(data); });
}

// The numeric counterpart of DLL_DataPAm, with its own function behind it. An integer cannot keep
// leading zeros or separators, so callers that need a fixed width should use a text form.
int32_t DLL_DataPAmInt(FxDataHora data) {
    return abi::protege<int32_t>(0, [&] { return dataPAmInt(data); });
}

int32_t DLL_DataPAmd(FxDataHora data) {
    return abi::protege<int32_t>(0, [&] { return dataPAmd(data); });
}

// The text exports for date values differ in the function called and share one shape: the lambda
// captures the date by reference, which is sound as long as it runs before the export returns.
void DLL_DataPMa(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return dataPMa(data); });
}

void DLL_DataPDm(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return dataPDm(data); });
}

void DLL_DataPMd(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return dataPMd(data); });
}

void DLL_StrAno4(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return strAno4(data); });
}

void DLL_StrAno2(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return strAno2(data); });
}

void DLL_StrMes(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return strMes(data); });
}

void DLL_StrDia(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return strDia(data); });
}

// Year, month and day come back as integers here, while the Str exports above return text through
// separate functions. A month such as March is the plain number 3, with no padding.
int32_t DLL_Ano(FxDataHora data) {
    return abi::protege<int32_t>(0, [&] { return ano(data); });
}

int32_t DLL_Mes(FxDataHora data) {
    return abi::protege<int32_t>(0, [&] { return mes(data); });
}

int32_t DLL_Dia(FxDataHora data) {
    return abi::protege<int32_t>(0, [&] { return dia(data); });
}

void DLL_Seculo(FxTexto *resultado, FxDataHora data) {
    abi::devolveTexto(resultado, [&] { return seculo(data); });
}

// From here on the inputs are texts, so an argument goes through abi::texto before the conversion.
// Nothing at this level checks that the text has the expected layout; that is left to the function
// called.
void DLL_DmaPMda(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return dmaPMda(abi::texto(data)); });
}

void DLL_MdaPDma(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return mdaPDma(abi::texto(data)); });
}

void DLL_MdaPMa(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return mdaPMa(abi::texto(data)); });
}

void DLL_DmaPMa(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return dmaPMa(abi::texto(data)); });
}

void DLL_DmaPAm(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return dmaPAm(abi::texto(data)); });
}

void DLL_MdaPAm(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return mdaPAm(abi::texto(data)); });
}

// The input is a year and month without a day, so the day in the result has to come from amPDma
// and not from the caller.
void DLL_AmPDma(FxTexto *resultado, const FxTexto *am) {
    abi::devolveTexto(resultado, [&] { return amPDma(abi::texto(am)); });
}

void DLL_AmPMda(FxTexto *resultado, const FxTexto *am) {
    abi::devolveTexto(resultado, [&] { return amPMda(abi::texto(am)); });
}

void DLL_AmPMa(FxTexto *resultado, const FxTexto *am) {
    abi::devolveTexto(resultado, [&] { return amPMa(abi::texto(am)); });
}

void DLL_AmdPDma(FxTexto *resultado, const FxTexto *amd) {
    abi::devolveTexto(resultado, [&] { return amdPDma(abi::texto(amd)); });
}

// Takes text although its name begins like the exports that take a date value, so a caller holding
// an FxDataHora has to turn it into text first.
void DLL_DataPAmdF(FxTexto *resultado, const FxTexto *dma) {
    abi::devolveTexto(resultado, [&] { return dataPAmdF(abi::texto(dma)); });
}

void DLL_HoraPHmsF(FxTexto *resultado, const FxTexto *hms) {
    abi::devolveTexto(resultado, [&] { return horaPHmsF(abi::texto(hms)); });
}

// Goes from text to integer, so it uses protege and not devolveTexto; DLL_DataPAmd is the
// counterpart for a date value.
int32_t DLL_DmaPAmd(const FxTexto *data) {
    return abi::protege<int32_t>(0, [&] { return dmaPAmd(abi::texto(data)); });
}

// This export and the two after it turn texts into date values. They share a signature, so passing
// a text in the wrong layout is not caught by the compiler.
FxDataHora DLL_MdaPData(const FxTexto *data) {
    return abi::protege<FxDataHora>(0, [&] { return mdaPData(abi::texto(data)); });
}

FxDataHora DLL_AmPData(const FxTexto *am) {
    return abi::protege<FxDataHora>(0, [&] { return amPData(abi::texto(am)); });
}

FxDataHora DLL_AmdPData(const FxTexto *amd) {
    return abi::protege<FxDataHora>(0, [&] { return amdPData(abi::texto(amd)); });
}

// The text comes first and its format second. Both are FxTexto pointers, so swapped arguments
// would compile. Unlike the conversions above, the layout is given by the caller.
FxDataHora DLL_DataHoraStrToDateTime(const FxTexto *texto, const FxTexto *formato) {
    return abi::protege<FxDataHora>(
        0, [&] { return dataHoraStrToDateTime(abi::texto(texto), abi::texto(formato)); });
}
