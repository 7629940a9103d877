#pragma once

// A row of an SQL builder: the C++ routine and its export of libFerrix01.so over the same arguments, with
// the expected text or the expected error class.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <functional>

#include "ferrix01_call.h"
#include "routine_error_class.h"

namespace qxs::sqltext::teste {

struct Linha {
    QString nome;
    std::function<QString()> rotina;
    std::function<void(FxTexto *)> exportacao;
    QString esperado;
    std::int32_t erro = FX_SEM_ERRO;
};

inline void confere(const Linha &linha) {
    SCOPED_TRACE(linha.nome.toStdString());
    QString obtido;
    EXPECT_EQ(utility::teste::classeDaRotina([&] { obtido = linha.rotina(); }), linha.erro);
    if (linha.erro == FX_SEM_ERRO) {
        EXPECT_EQ(obtido, linha.esperado);
    }
    const auto chamada = utility::teste::chamaTexto(linha.exportacao);
    EXPECT_EQ(chamada.erro, linha.erro);
    EXPECT_EQ(chamada.valor, linha.erro == FX_SEM_ERRO ? linha.esperado : QString());
}

}  // namespace qxs::sqltext::teste
