#pragma once

// The class of libFerrix01.so's error slot that a C++ routine's exception stands for, so that a row's
// expected error class is checked on the routine and on its export alike.
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "ferrix01.h"
#include "rtl/errors.h"

namespace qxs::utility::teste {

// Runs the routine: FX_SEM_ERRO when it returns, else the class of its exception.
template <typename Rotina>
std::int32_t classeDaRotina(Rotina &&rotina) {
    try {
        std::forward<Rotina>(rotina)();
        return FX_SEM_ERRO;
    } catch (const rtl::EConvertError &) {
        return FX_ERRO_CONVERSAO;
    } catch (const rtl::EDivByZero &) {
        return FX_ERRO_DIVISAO_POR_ZERO;
    } catch (const rtl::EInvalidCast &) {
        return FX_ERRO_CONVERSAO_TIPO;
    } catch (const std::invalid_argument &) {
        return FX_ERRO_ARGUMENTO;
    } catch (...) {
        return FX_ERRO_OUTRO;
    }
}

}  // namespace qxs::utility::teste
