// Mileage, withheld tax and decimal truncation, each example run through the C++ routine and through its
// exports of libFerrix01.so.
#include "utility/tax_truncation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ferrix01_call.h"
#include "ferrix01_text_number.h"
#include "rtl/errors.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaValor;

TEST(TruncaValor, UnderBothExportNames) {
    struct Caso {
        double valor;
        int decimais;
        double esperado;
    };
    const Caso casos[] = {
        {1.2399, 2, 1.24}, {1.2349, 2, 1.23},       {5.96, 0, 6},
        {5.94, 0, 5},      {-1.2399, 2, -1.24},     {-5.96, 0, -6},
        {0, 2, 0},         {123456.0, 3, 123456.0}, {5.96, -1, 6},  // a negative count acts as 0
        {1.5, 40, 1.5},                                             // above 17 acts as 17
        {1e300, 2, 1e300},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::to_string(caso.valor) + " " + std::to_string(caso.decimais));
        EXPECT_DOUBLE_EQ(truncaValor(caso.valor, caso.decimais), caso.esperado);
        for (const auto exportacao : {DLL_TruncaValor, DLL_Trunca}) {
            const auto chamada = chamaValor([&] { return exportacao(caso.valor, caso.decimais); });
            EXPECT_DOUBLE_EQ(chamada.valor, caso.esperado);
            EXPECT_EQ(chamada.erro, FX_SEM_ERRO);
        }
    }
    for (const double valor :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(truncaValor(valor, 2), rtl::EConvertError);
        for (const auto exportacao : {DLL_TruncaValor, DLL_Trunca})
            EXPECT_EQ(chamaValor([&] { return exportacao(valor, 2); }).erro, FX_ERRO_CONVERSAO);
    }
}

TEST(KmMedia, KilometresPerMonth) {
    const rtl::DateTime inicio = rtl::encodeDate(2024, 1, 1);
    struct Caso {
        rtl::DateTime primeira;
        int km;
        rtl::DateTime segunda;
        int esperado;
    };
    const Caso casos[] = {
        {inicio, 0, inicio + 45, 0},          {inicio, -5, inicio + 45, 0},
        {0, 3000, inicio + 45, 3000},       // a first date not set gives the kilometres
        {inicio, 3000, inicio + 45, 2000},  // 45 days are 1.5 months
        {inicio + 45, 3000, inicio, 2000},  // the order of the dates does not matter
        {inicio, 10000, inicio + 365, 822},   {inicio + 365, 10000, inicio, 822},
        {inicio, 3000, inicio + 29, 3000},     // under 30 days: one month
        {inicio, 3000, inicio + 44.99, 2045},  // 44 whole days
        {inicio, 5, inicio + 120, 1},          // 5 / 4 = 1.25
        {inicio, 10, inicio + 120, 2},         // 10 / 4 = 2.5, halves to even
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::to_string(caso.km) + " " + std::to_string(caso.segunda - caso.primeira));
        EXPECT_EQ(calculaKmMediaVeskUtils(caso.primeira, caso.km, caso.segunda), caso.esperado);
        const auto chamada =
            chamaValor([&] { return DLL_CalculaKmMediaVeskUtils(caso.primeira, caso.km, caso.segunda); });
        EXPECT_EQ(chamada.valor, caso.esperado);
        EXPECT_EQ(chamada.erro, FX_SEM_ERRO);
    }
}

// The inputs of the withheld tax, named as its arguments.
struct Icms {
    QString a1;
    double a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0, a7 = 0, a8 = 0, a9 = 0;
    QString a13, a14;
    double a15 = 0, a16 = 0;
    bool a17 = false;
};

struct Saidas {
    double a10 = -7, a11 = -7, a12 = -7;  // the routine first zeroes them
    std::int32_t erro = FX_SEM_ERRO;
};

Saidas emCpp(const Icms &e) {
    Saidas s;
    try {
        calculaValorICMSRetidoVeskUtils(e.a1, e.a2, e.a3, e.a4, e.a5, e.a6, e.a7, e.a8, e.a9, s.a10, s.a11,
                                        s.a12, e.a13, e.a14, e.a15, e.a16, e.a17);
    } catch (const rtl::EDivByZero &) {
        s.erro = FX_ERRO_DIVISAO_POR_ZERO;
    }
    return s;
}

Saidas pelaExportacao(const Icms &e) {
    Saidas s;
    const Arg a1(e.a1), a13(e.a13), a14(e.a14);
    DLL_CalculaValorICMSRetidoVeskUtils(&a1, e.a2, e.a3, e.a4, e.a5, e.a6, e.a7, e.a8, e.a9, &s.a10, &s.a11,
                                        &s.a12, &a13, &a14, e.a15, e.a16, e.a17);
    s.erro = FX_UltimoErro(nullptr);
    return s;
}

TEST(IcmsRetido, EachCase) {
    Icms caso2;
    caso2.a1 = "V";
    caso2.a13 = "PR";
    caso2.a14 = "x";
    caso2.a6 = 1000;
    caso2.a7 = 12;
    caso2.a4 = 40;
    caso2.a8 = 18;
    Icms caso3 = caso2;  // a13 empty and a17 false: no longer case 2
    caso3.a13 = "";
    Icms caso2PorA17 = caso3;  // a17 true takes case 2 without "PR": a6 is not reduced
    caso2PorA17.a17 = true;
    Icms caso4;
    caso4.a1 = "B";
    caso4.a5 = 10;
    caso4.a2 = 3;
    caso4.a8 = 17;
    Icms caso4P;
    caso4P.a1 = "P";
    caso4P.a5 = 10;
    caso4P.a2 = 30;
    caso4P.a7 = 12;
    caso4P.a9 = 5;
    caso4P.a6 = 40;  // a15 of 0 becomes a6
    Icms nenhum;     // case 4 with nothing more to do: only a10, the rest stays zeroed
    nenhum.a1 = "X";
    nenhum.a5 = 2;
    nenhum.a2 = 2.5;
    // Case 1 worked by hand: a12 = R(1000 x 12 / 100) = 120, a11 = R((1000 + 0) x 18 / 100) = 180,
    // a10 = R((120 + 180) / 20 x 100) = 1500.
    Icms caso1;
    caso1.a1 = "V";
    caso1.a15 = 1000;
    caso1.a7 = 12;
    caso1.a6 = 1000;
    caso1.a16 = 18;
    caso1.a9 = 20;
    caso1.a8 = 18;
    Icms caso1SemA9 = caso1;
    caso1SemA9.a9 = 0;

    struct Linha {
        const char *nome;
        Icms entrada;
        Saidas esperado;
    };
    const Linha linhas[] = {
        {"case 2", caso2, {1232, 101.76, 120}},
        {"case 3", caso3, {1400, 132, 0}},
        {"case 2 by a17", caso2PorA17, {1400, 132, 120}},
        {"case 4 B", caso4, {30, 5.1, 0}},
        {"case 4 P", caso4P, {300, 34, 0}},
        {"case 4 nothing", nenhum, {5, 0, 0}},
        {"case 1", caso1, {1500, 180, 120}},
        // a9 = 0 in case 1: the division error, with a12 and a11 set and a10 left 0.
        {"case 1 a9 = 0", caso1SemA9, {0, 180, 120, FX_ERRO_DIVISAO_POR_ZERO}},
    };
    for (const Linha &linha : linhas) {
        SCOPED_TRACE(linha.nome);
        for (const Saidas &obtido : {emCpp(linha.entrada), pelaExportacao(linha.entrada)}) {
            EXPECT_DOUBLE_EQ(obtido.a10, linha.esperado.a10);
            EXPECT_DOUBLE_EQ(obtido.a11, linha.esperado.a11);
            EXPECT_DOUBLE_EQ(obtido.a12, linha.esperado.a12);
            EXPECT_EQ(obtido.erro, linha.esperado.erro);
        }
    }
}

TEST(IcmsRetido, OpCase) {
    double b6 = -7, b7 = -7, b8 = -7;
    calculaValorICMSRetidoOPVeskUtils(2, 50, 100, 30, 18, b6, b7, b8);
    EXPECT_DOUBLE_EQ(b8, 18);
    EXPECT_DOUBLE_EQ(b6, 130);
    EXPECT_DOUBLE_EQ(b7, -5.4);
    b6 = b7 = b8 = -7;
    DLL_CalculaValorICMSRetidoOPVeskUtils(2, 50, 100, 30, 18, &b6, &b7, &b8);
    EXPECT_EQ(FX_UltimoErro(nullptr), FX_SEM_ERRO);
    EXPECT_DOUBLE_EQ(b8, 18);
    EXPECT_DOUBLE_EQ(b6, 130);
    EXPECT_DOUBLE_EQ(b7, -5.4);
}

TEST(IcmsRetido, NullOutputIsAnArgumentErrorBeforeAnythingIsWritten) {
    double a = -7, b = -7;
    const Arg v("V");
    DLL_CalculaValorICMSRetidoVeskUtils(&v, 0, 0, 0, 0, 0, 0, 0, 0, &a, nullptr, &b, nullptr, nullptr, 0, 0,
                                        false);
    EXPECT_EQ(FX_UltimoErro(nullptr), FX_ERRO_ARGUMENTO);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, -7);
    DLL_CalculaValorICMSRetidoOPVeskUtils(2, 50, 100, 30, 18, &a, &b, nullptr);
    EXPECT_EQ(FX_UltimoErro(nullptr), FX_ERRO_ARGUMENTO);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, -7);
}

}  // namespace
}  // namespace qxs::utility
