#pragma once

// What every export of libFerrix01.so uses to cross the C interface of ferrix01.h: texts in and out, and the
// error slot that stands in for the exception a routine raises.
//
// An export is one line over its routine:
//
//   bool DLL_IsNumber(const FxTexto *texto) {
//       return qxs::utility::abi::protege(false, [&] { return isNumber(abi::texto(texto)); });
//   }
//   void DLL_Cript(FxTexto *resultado, const FxTexto *texto) {
//       qxs::utility::abi::devolveTexto(resultado, [&] { return cript(abi::texto(texto)); });
//   }

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <utility>

#include "ferrix01.h"

namespace qxs::utility::abi {

// A text argument as a QString (code units unchanged); NULL is the empty text. Throws std::invalid_argument
// for a negative length or a NULL buffer with a positive length.
QString texto(const FxTexto *argumento);

// Writes a text result: a malloc'ed copy of the code units, or { NULL, 0 } for the empty text. Throws
// std::bad_alloc when memory runs out and std::length_error for a text longer than int32_t can say.
void escreveTexto(FxTexto *resultado, const QString &valor);

// The same for 8-bit texts (bytes unchanged).
QByteArray texto8(const FxTexto8 *argumento);
void escreveTexto8(FxTexto8 *resultado, const QByteArray &valor);

// The library's own format settings: the machine key Software\Qorv\QxS\FormatoRegional laid over the
// Brazilian settings, once, before the first routine runs (a bad value keeps the Brazilian settings and its
// reason goes to standard error). protege and executa call it; every export goes through one of them.
void preparaConfiguracaoRegional() noexcept;

// Writes a list result: a malloc'ed array of texts written as escreveTexto does, or { NULL, 0 } for an empty
// list; on failure nothing stays allocated and the same exceptions are thrown.
void escreveListaTextos(FxListaTextos *resultado, const QStringList &valores);

// The error slot of the calling thread.
void limpaErro();
// Stores the class and message of the exception being handled (call inside a catch block).
void registraErroCorrente() noexcept;
std::int32_t classeUltimoErro();
QString mensagemUltimoErro();
// Raises the exception that registraErroCorrente stores under the class (an error that another copy of the
// library stored in its own slot, passed on); FX_SEM_ERRO raises nothing.
void relancaErro(std::int32_t classe, const QString &mensagem);

// Runs the routine; returns its result and clears the slot, or stores the error and returns the neutral
// value.
template <typename R, typename Rotina>
R protege(R neutro, Rotina &&rotina) noexcept {
    preparaConfiguracaoRegional();
    try {
        R resultado = std::forward<Rotina>(rotina)();
        limpaErro();
        return resultado;
    } catch (...) {
        registraErroCorrente();
        return neutro;
    }
}

// The same for a routine without a result.
template <typename Rotina>
void executa(Rotina &&rotina) noexcept {
    preparaConfiguracaoRegional();
    try {
        std::forward<Rotina>(rotina)();
        limpaErro();
    } catch (...) {
        registraErroCorrente();
    }
}

// Throws std::invalid_argument ("Resultado nulo") when an export was given no place for its result.
void exigeResultado(const void *resultado);

// The same for a routine with a text result: *resultado gets the text, or { NULL, 0 } on error. A NULL
// resultado is refused before the routine runs.
template <typename Rotina>
void devolveTexto(FxTexto *resultado, Rotina &&rotina) noexcept {
    if (resultado != nullptr) *resultado = FxTexto{nullptr, 0};
    executa([&] {
        exigeResultado(resultado);
        escreveTexto(resultado, std::forward<Rotina>(rotina)());
    });
}

// An export of one text argument over its routine with a text result.
template <typename Rotina>
void textoParaTexto(FxTexto *resultado, const FxTexto *argumento, Rotina &&rotina) noexcept {
    devolveTexto(resultado, [&] { return rotina(texto(argumento)); });
}

// The same for a routine with an 8-bit text result.
template <typename Rotina>
void devolveTexto8(FxTexto8 *resultado, Rotina &&rotina) noexcept {
    if (resultado != nullptr) *resultado = FxTexto8{nullptr, 0};
    executa([&] {
        exigeResultado(resultado);
        escreveTexto8(resultado, std::forward<Rotina>(rotina)());
    });
}

// The same for a routine with a list result: *resultado gets the list, or { NULL, 0 } on error.
template <typename Rotina>
void devolveLista(FxListaTextos *resultado, Rotina &&rotina) noexcept {
    if (resultado != nullptr) *resultado = FxListaTextos{nullptr, 0};
    executa([&] {
        exigeResultado(resultado);
        escreveListaTextos(resultado, std::forward<Rotina>(rotina)());
    });
}

}  // namespace qxs::utility::abi
