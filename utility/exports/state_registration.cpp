// Exports of the state-registration and zone family.
#include "utility/state_registration.h"
#include "ferrix01_documents.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

bool DLL_InscEstValida(const FxTexto *primeiro, const FxTexto *segundo) {
    // false can mean that inscEstValida refused the pair or that the call failed; the error slot
    // separates the two cases.
    return abi::protege(false, [&] { return inscEstValida(abi::texto(primeiro), abi::texto(segundo)); });
}
void DLL_ValidaZona(FxTexto *resultado, const FxTexto *zona) {
    abi::devolveTexto(resultado, [&] { return validaZona(abi::texto(zona)); });
}
