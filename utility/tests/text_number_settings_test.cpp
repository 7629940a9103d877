// The exports that read the decimal separator, under a machine whose FormatoRegional key says ".": the
// library lays the key over its settings at its first call, so this program makes no call before writing it.
#include <gtest/gtest.h>

#include "ferrix01_call.h"
#include "ferrix01_text_number.h"
#include "settings/format_settings_key.h"
#include "settings/registry.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;
using teste::deuTexto;

TEST(TextNumberPointSettings, SeparatorReadersFollowTheMachineKey) {
    settings::Registry maquina(settings::Hive::Machine);
    maquina.writeString(settings::kFormatSettingsKey, "DecimalSeparator", ".");
    maquina.writeString(settings::kFormatSettingsKey, "ThousandSeparator", ",");

    const Arg agrupado("1,234.56"), brasileiro("1.234,56"), vazio("");
    EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_TrocaSeparador(r, &agrupado); }), "1,23456"));
    const auto lido = chamaValor([&] { return DLL_StrFToFloat(&agrupado); });
    EXPECT_EQ(lido.erro, FX_SEM_ERRO);
    EXPECT_DOUBLE_EQ(lido.valor, 1234.56);
    EXPECT_DOUBLE_EQ(chamaValor([&] { return DLL_StrToReal(&agrupado); }).valor, 1234.56);
    // The commas of a Brazilian text are taken for grouping marks.
    EXPECT_DOUBLE_EQ(chamaValor([&] { return DLL_StrToReal(&brasileiro); }).valor, 1.23456);
    EXPECT_DOUBLE_EQ(chamaValor([&] { return DLL_StrToReal(&vazio); }).valor, 0);
    EXPECT_EQ(chamaValor([&] { return DLL_StrFToFloat(&vazio); }).erro, FX_ERRO_CONVERSAO);
}

}  // namespace
}  // namespace qxs::utility
