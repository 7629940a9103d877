/*
 * Carries texts, lists and errors across the library's C interface. Incoming structures are
 * checked and copied into Qt types, while outgoing ones receive buffers from malloc or calloc that
 * whoever holds the result must release with free. Exceptions cannot cross a C boundary, so
 * registraErroCorrente reduces them to a class and a message kept per thread, and relancaErro
 * turns such a pair back into an exception. The regional settings are applied once per process.
 */
#include "utility/c_abi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

#include "rtl/errors.h"
#include "settings/format_settings_key.h"

namespace qxs::utility::abi {

namespace {

struct ErroDaThread {
    std::int32_t classe = FX_SEM_ERRO;
    QString mensagem;
};

ErroDaThread &slot() {
    // One record per thread, so a failure in one thread never overwrites what another is about to
    // read.
    thread_local ErroDaThread erro;
    return erro;
}

}  // namespace

// The length counts UTF-16 units and no terminator is expected. Null and zero length both give an
// empty text, and since the length is tested first, a zero length may come with null data.
QString texto(const FxTexto *argumento) {
    if (argumento == nullptr || argumento->tamanho == 0) return {};
    if (argumento->tamanho < 0) throw std::invalid_argument("Texto com tamanho negativo");
    if (argumento->dados == nullptr) throw std::invalid_argument("Texto sem dados com tamanho positivo");
    return QString(reinterpret_cast<const QChar *>(argumento->dados), argumento->tamanho);
}

// The result is emptied before anything can throw, so a failure leaves a null pointer and length
// 0. What it held before is not freed. The new buffer has no terminator: "abc" takes 6 bytes and
// length 3.
void escreveTexto(FxTexto *resultado, const QString &valor) {
    *resultado = FxTexto{nullptr, 0};
    if (valor.isEmpty()) return;
    // The length field has 32 bits, and a larger size would be cut by the cast below.
    if (valor.size() > std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("Texto longo demais para a interface da biblioteca");
    }
    const auto bytes = static_cast<std::size_t>(valor.size()) * sizeof(char16_t);
    auto *dados = static_cast<char16_t *>(std::malloc(bytes));
    if (dados == nullptr) throw std::bad_alloc();
    std::memcpy(dados, valor.utf16(), bytes);
    *resultado = FxTexto{dados, static_cast<std::int32_t>(valor.size())};
}

void exigeResultado(const void *resultado) {
    if (resultado == nullptr) throw std::invalid_argument("Resultado nulo: a exportação não tem onde escrever");
}

// Same rules as texto, but the bytes are copied as they are, without decoding.
QByteArray texto8(const FxTexto8 *argumento) {
    if (argumento == nullptr || argumento->tamanho == 0) return {};
    if (argumento->tamanho < 0) throw std::invalid_argument("Texto com tamanho negativo");
    if (argumento->dados == nullptr) throw std::invalid_argument("Texto sem dados com tamanho positivo");
    return QByteArray(argumento->dados, argumento->tamanho);
}

void escreveTexto8(FxTexto8 *resultado, const QByteArray &valor) {
    *resultado = FxTexto8{nullptr, 0};
    if (valor.isEmpty()) return;
    if (valor.size() > std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("Texto longo demais para a interface da biblioteca");
    }
    auto *dados = static_cast<char *>(std::malloc(static_cast<std::size_t>(valor.size())));
    if (dados == nullptr) throw std::bad_alloc();
    std::memcpy(dados, valor.constData(), static_cast<std::size_t>(valor.size()));
    *resultado = FxTexto8{dados, static_cast<std::int32_t>(valor.size())};
}

// Nothing escapes the function given to call_once, so a failed attempt counts as done and is not
// repeated. The failure only goes to stderr and the library carries on.
void preparaConfiguracaoRegional() noexcept {
    static std::once_flag lida;
    std::call_once(lida, [] {
        QString erro;
        try {
            erro = settings::applyMachineFormatSettings();
        } catch (const std::exception &e) {
            erro = rtl::errorText(e);
        } catch (...) {
            erro = QStringLiteral("erro desconhecido");
        }
        if (!erro.isEmpty())
            std::fprintf(stderr, "Ferrix01: configuração regional brasileira mantida: %s\n",
                         qPrintable(erro));
    });
}

// The list is handed over only when every item has been written; on a failure resultado stays
// empty and the partial copies are freed.
void escreveListaTextos(FxListaTextos *resultado, const QStringList &valores) {
    *resultado = FxListaTextos{nullptr, 0};
    if (valores.isEmpty()) return;
    if (valores.size() > std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("Lista longa demais para a interface da biblioteca");
    }
    // calloc zeroes the items, so those not yet reached have a null dados and the handler can free
    // the whole array without knowing where the loop stopped.
    auto *itens =
        static_cast<FxTexto *>(std::calloc(static_cast<std::size_t>(valores.size()), sizeof(FxTexto)));
    if (itens == nullptr) throw std::bad_alloc();
    const auto quantidade = static_cast<std::int32_t>(valores.size());
    try {
        for (std::int32_t i = 0; i < quantidade; ++i) escreveTexto(&itens[i], valores.at(i));
    } catch (...) {
        for (std::int32_t i = 0; i < quantidade; ++i) std::free(itens[i].dados);
        std::free(itens);
        throw;
    }
    *resultado = FxListaTextos{itens, quantidade};
}

// Resets the calling thread's record only.
void limpaErro() {
    ErroDaThread &erro = slot();
    erro.classe = FX_SEM_ERRO;
    erro.mensagem.clear();
}

// Must be called from inside a catch block: the bare throw re-raises the exception being handled,
// and with none in progress it would end the process.
void registraErroCorrente() noexcept {
    ErroDaThread &erro = slot();
    try {
        try {
            throw;
        } catch (const rtl::EConvertError &e) {
            erro = {FX_ERRO_CONVERSAO, rtl::errorText(e)};
        } catch (const rtl::EDivByZero &e) {
            erro = {FX_ERRO_DIVISAO_POR_ZERO, rtl::errorText(e)};
        } catch (const rtl::EInvalidCast &e) {
            erro = {FX_ERRO_CONVERSAO_TIPO, rtl::errorText(e)};
        } catch (const std::invalid_argument &e) {
            erro = {FX_ERRO_ARGUMENTO, rtl::errorText(e)};
        } catch (const std::length_error &e) {
            erro = {FX_ERRO_ARGUMENTO, rtl::errorText(e)};
        } catch (const std::bad_alloc &) {
            erro = {FX_ERRO_MEMORIA, QStringLiteral("Memória insuficiente")};
        } catch (const std::exception &e) {
            // Stands after the handlers for the more specific standard exceptions, which it would
            // otherwise catch first.
            erro = {FX_ERRO_OUTRO, rtl::errorText(e)};
        } catch (...) {
            erro = {FX_ERRO_OUTRO, QStringLiteral("Erro desconhecido")};
        }
    } catch (...) {
        // Building the message itself failed (out of memory): keep the class at least.
        erro.classe = FX_ERRO_MEMORIA;
    }
}

// Reverses registraErroCorrente, though not type for type: a length_error was recorded as
// FX_ERRO_ARGUMENTO and comes back as invalid_argument. A class not listed becomes runtime_error.
void relancaErro(std::int32_t classe, const QString &mensagem) {
    switch (classe) {
        case FX_SEM_ERRO:
            return;
        case FX_ERRO_CONVERSAO:
            throw rtl::EConvertError(mensagem);
        case FX_ERRO_DIVISAO_POR_ZERO:
            throw rtl::EDivByZero(mensagem);
        case FX_ERRO_CONVERSAO_TIPO:
            throw rtl::EInvalidCast(mensagem);
        case FX_ERRO_ARGUMENTO:
            throw std::invalid_argument(mensagem.toStdString());
        case FX_ERRO_MEMORIA:
            // bad_alloc carries no text, so the message is dropped.
            throw std::bad_alloc();
        default:
            throw std::runtime_error(mensagem.toStdString());
    }
}

std::int32_t classeUltimoErro() {
    return slot().classe;
}

// Returns its own copy, which a later limpaErro does not change.
QString mensagemUltimoErro() {
    return slot().mensagem;
}

}  // namespace qxs::utility::abi
