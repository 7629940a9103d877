// Exports of the date arithmetic and calendar routines.
#include "utility/date_arithmetic.h"

#include "ferrix01_dates.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

// The year is an unsigned 16-bit number, so negative years cannot be expressed. The false literal
// also gives protege its return type.
bool DLL_AnoBissexto(uint16_t ano) {
    return abi::protege(false, [&] { return anoBissexto(ano); });
}

// The literal 0 is an int, so the template argument is written out to make the result an
// FxDataHora.
FxDataHora DLL_SomaMes(FxDataHora data, int32_t meses) {
    return abi::protege<FxDataHora>(0, [&] { return somaMes(data, meses); });
}

FxDataHora DLL_SomaAno(FxDataHora data, int32_t anos) {
    return abi::protege<FxDataHora>(0, [&] { return somaAno(data, anos); });
}

void DLL_SomaMesAnoMes(FxTexto *resultado, const FxTexto *anoMes, int32_t meses) {
    abi::devolveTexto(resultado, [&] { return somaMesAnoMes(abi::texto(anoMes), meses); });
}

// The order of a and b is passed on unchanged, so the sign of the result is decided by difMes.
// DLL_DifAnoMes is the counterpart for texts and calls a separate function.
int32_t DLL_DifMes(FxDataHora a, FxDataHora b) {
    return abi::protege<int32_t>(0, [&] { return difMes(a, b); });
}

int32_t DLL_DifAnoMes(const FxTexto *a, const FxTexto *b) {
    return abi::protege<int32_t>(0, [&] { return difAnoMes(abi::texto(a), abi::texto(b)); });
}

int32_t DLL_DataJuliana(FxDataHora data) {
    return abi::protege<int32_t>(0, [&] { return dataJuliana(data); });
}

// Not an alias of DLL_DataJuliana: the signatures match, but the two call different functions, so
// they must not be merged without comparing their results.
int32_t DLL_Juliano(FxDataHora data) {
    return abi::protege<int32_t>(0, [&] { return juliano(data); });
}

// The language number is not checked here; diaSemana decides what an unknown one gives.
void DLL_DiaSemana(FxTexto *resultado, FxDataHora data, int32_t idioma) {
    abi::devolveTexto(resultado, [&] { return diaSemana(data, idioma); });
}

// Takes and returns a date value, while DLL_UltimoDiaStr takes and returns text. The first-day
// pair below is split in the same way.
FxDataHora DLL_UltimoDiaTdt(FxDataHora data) {
    return abi::protege<FxDataHora>(0, [&] { return ultimoDiaTdt(data); });
}

void DLL_UltimoDiaStr(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return ultimoDiaStr(abi::texto(data)); });
}

FxDataHora DLL_PrimeiroDiaTdt(FxDataHora data) {
    return abi::protege<FxDataHora>(0, [&] { return primeiroDiaTdt(data); });
}

// Has the same signature as DLL_PrimeiroDiaTdt but its own function behind it, so a change to one
// does not reach the other.
FxDataHora DLL_PrimeiroDiaMes(FxDataHora data) {
    return abi::protege<FxDataHora>(0, [&] { return primeiroDiaMes(data); });
}

void DLL_PrimeiroDiaStr(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return primeiroDiaStr(abi::texto(data)); });
}

FxDataHora DLL_PrimDiaSem(FxDataHora data) {
    return abi::protege<FxDataHora>(0, [&] { return primDiaSem(data); });
}

FxDataHora DLL_UltDiaSem(FxDataHora data) {
    return abi::protege<FxDataHora>(0, [&] { return ultDiaSem(data); });
}
