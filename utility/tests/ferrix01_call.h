#pragma once

// Calling libFerrix01.so's exports from a test: text arguments over QStrings, text results read back and
// released, the error class of the call.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <ostream>
#include <utility>

#include "ferrix01.h"

// Lets the test framework show texts as text instead of raw code units.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qxs::utility::teste {

// A text argument borrowed from a QString for the length of a call.
class Arg {
public:
    explicit Arg(const QString &texto) : texto_(texto) {
        valor_ = FxTexto{reinterpret_cast<char16_t *>(texto_.data()), std::int32_t(texto_.size())};
    }
    const FxTexto *operator&() const { return &valor_; }

private:
    QString texto_;
    FxTexto valor_;
};

// A result of an export and the error class its call left in the slot.
template <typename T>
struct Chamada {
    T valor;
    std::int32_t erro;
};

// Runs an export with a text result; the result is read and released.
template <typename Export>
Chamada<QString> chamaTexto(Export &&exportacao) {
    FxTexto resultado{reinterpret_cast<char16_t *>(1), 99};  // the export overwrites it without reading
    std::forward<Export>(exportacao)(&resultado);
    QString texto(reinterpret_cast<const QChar *>(resultado.dados), resultado.tamanho);
    FX_LiberaTexto(&resultado);
    return {texto, FX_UltimoErro(nullptr)};
}

// Runs an export with a value result.
template <typename Export>
auto chamaValor(Export &&exportacao) -> Chamada<decltype(exportacao())> {
    auto valor = std::forward<Export>(exportacao)();
    return {valor, FX_UltimoErro(nullptr)};
}

}  // namespace qxs::utility::teste

namespace qxs::utility::teste {

// The export's text equals the routine's expected one and the call left no error.
inline ::testing::AssertionResult deuTexto(const Chamada<QString> &chamada, const QString &esperado) {
    if (chamada.erro != FX_SEM_ERRO)
        return ::testing::AssertionFailure() << "error class " << chamada.erro << " instead of a result";
    if (chamada.valor != esperado)
        return ::testing::AssertionFailure()
               << '"' << chamada.valor.toStdString() << "\" instead of \"" << esperado.toStdString() << '"';
    return ::testing::AssertionSuccess();
}

}  // namespace qxs::utility::teste
