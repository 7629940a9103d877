// Exports of the system and process family.
#include "ferrix01.h"
#include "utility/c_abi.h"
#include "utility/system.h"

using namespace qxs::utility;

uint32_t DLL_WinExecAndWait32(const FxTexto *linha, uint16_t mostra) {
    // The literal 0 is an int, so uint32_t is named to keep the whole unsigned range of the
    // result.
    return abi::protege<uint32_t>(0, [&] { return winExecAndWait32(abi::texto(linha), mostra); });
}

void DLL_EscreveLog(FxTexto *resultado, const FxTexto *arquivo, const FxTexto *linha) {
    abi::devolveTexto(resultado, [&] { return escreveLog(abi::texto(arquivo), abi::texto(linha)); });
}

uint32_t DLL_PegaIDSessao(void) {
    return abi::protege<uint32_t>(0, [] { return pegaIDSessao(); });
}

int32_t DLL_GetTThreadsCount(uint32_t pid) {
    return abi::protege<int32_t>(0, [&] { return getTThreadsCount(pid); });
}

// There is no return value, so a failure to open the address can be learnt only from the error
// slot.
void DLL_AbreURL(const FxTexto *texto) {
    abi::executa([&] { abreURL(abi::texto(texto)); });
}
