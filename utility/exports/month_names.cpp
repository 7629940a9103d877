// Exports of the month names and time texts.
#include "utility/month_names.h"

#include "ferrix01_dates.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

// The text left in resultado belongs to the caller, who releases it with FX_LiberaTexto.
void DLL_AmPMesAno(FxTexto *resultado, const FxTexto *anoMes) {
    abi::devolveTexto(resultado, [&] { return amPMesAno(abi::texto(anoMes)); });
}

void DLL_MaPMesAno(FxTexto *resultado, const FxTexto *mesAno) {
    abi::devolveTexto(resultado, [&] { return maPMesAno(abi::texto(mesAno)); });
}

void DLL_AmPMesAnoO(FxTexto *resultado, const FxTexto *anoMes, int32_t idioma) {
    abi::devolveTexto(resultado, [&] { return amPMesAnoO(abi::texto(anoMes), idioma); });
}

void DLL_MesPMesExt3Pos(FxTexto *resultado, const FxTexto *mes, int32_t idioma) {
    abi::devolveTexto(resultado, [&] { return mesPMesExt3Pos(abi::texto(mes), idioma); });
}

// idioma is one byte here but 32 bits wide in the other exports of this family, so a larger number
// wraps: 256 arrives as 0.
void DLL_DescMes(FxTexto *resultado, int32_t mes, uint8_t idioma) {
    abi::devolveTexto(resultado, [&] { return descMes(mes, idioma); });
}

// The fallback 0 lies outside the calendar months 1 to 12.
int32_t DLL_RetornaMes(const FxTexto *nome) {
    return abi::protege<int32_t>(0, [&] { return retornaMes(abi::texto(nome)); });
}

void DLL_MesAnoPAm(FxTexto *resultado, const FxTexto *mesAno, int32_t idioma) {
    abi::devolveTexto(resultado, [&] { return mesAnoPAm(abi::texto(mesAno), idioma); });
}

void DLL_MesAnoPDma(FxTexto *resultado, const FxTexto *mesAno) {
    abi::devolveTexto(resultado, [&] { return mesAnoPDma(abi::texto(mesAno)); });
}

void DLL_SegPHms(FxTexto *resultado, const FxTexto *segundos) {
    abi::devolveTexto(resultado, [&] { return segPHms(abi::texto(segundos)); });
}

FxDataHora DLL_FloatToTime(double horasMinutos) {
    // The result type is spelled out because the literal 0 is an int; a type deduced from it would
    // lose the fraction of the time.
    return abi::protege<FxDataHora>(0, [&] { return floatToTime(horasMinutos); });
}

double DLL_TimeToFloat(FxDataHora hora) {
    return abi::protege<double>(0, [&] { return timeToFloat(hora); });
}

// The last parameter only keeps its place in the C signature. It has no name and is not read, so
// its value cannot change the result.
void DLL_DuracaoHMS(FxTexto *resultado, FxDataHora a, FxDataHora b, int32_t /*naoUsado*/) {
    abi::devolveTexto(resultado, [&] { return duracaoHMS(a, b); });
}
