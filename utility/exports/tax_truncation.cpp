// Exports of the tax, mileage and decimal truncation family.
#include <stdexcept>

#include "ferrix01_text_number.h"
#include "utility/c_abi.h"
#include "utility/tax_truncation.h"

using namespace qxs::utility;

namespace {

// Throws if even one of the three result addresses is null. It must be called inside a guard,
// since its exception may not leave a C export.
void exigeSaidas(const double *a, const double *b, const double *c) {
    if (a == nullptr || b == nullptr || c == nullptr)
        throw std::invalid_argument("Endereço de resultado nulo");
}

}  // namespace

double DLL_TruncaValor(double valor, int32_t decimais) {
    return abi::protege(0.0, [&] { return truncaValor(valor, decimais); });
}

// km stands between the two dates, so the arguments do not follow a dates-first order.
int32_t DLL_CalculaKmMediaVeskUtils(FxDataHora primeiraData, int32_t km, FxDataHora segundaData) {
    return abi::protege<int32_t>(0, [&] { return calculaKmMediaVeskUtils(primeiraData, km, segundaData); });
}

void DLL_CalculaValorICMSRetidoVeskUtils(const FxTexto *a1, double a2, double a3, double a4, double a5,
                                         double a6, double a7, double a8, double a9, double *a10, double *a11,
                                         double *a12, const FxTexto *a13, const FxTexto *a14, double a15,
                                         double a16, bool a17) {
    abi::executa([&] {
        // This has to come before the next call, where the addresses are dereferenced to bind
        // references; doing that with a null pointer is undefined behaviour. One null address also
        // leaves the other two results unwritten.
        exigeSaidas(a10, a11, a12);
        calculaValorICMSRetidoVeskUtils(abi::texto(a1), a2, a3, a4, a5, a6, a7, a8, a9, *a10, *a11, *a12,
                                        abi::texto(a13), abi::texto(a14), a15, a16, a17);
    });
}

void DLL_CalculaValorICMSRetidoOPVeskUtils(double b1, double b2, double b3, double b4, double b5, double *b6,
                                           double *b7, double *b8) {
    abi::executa([&] {
        // The same order holds here: b6, b7 and b8 are checked before they are dereferenced.
        exigeSaidas(b6, b7, b8);
        calculaValorICMSRetidoOPVeskUtils(b1, b2, b3, b4, b5, *b6, *b7, *b8);
    });
}
