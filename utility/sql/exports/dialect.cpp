// Exports of the SQL dialect converter and price-table SQL families.
#include "ferrix01_sql.h"
#include "sqltext/compat_banco.h"
#include "sqltext/price_table.h"
#include "utility/c_abi.h"

namespace abi = qxs::utility::abi;
namespace sqltext = qxs::sqltext;

// Leaves build and contaCaractere at their defaults, so the Library build runs: the price-table
// step applies for every kind and the converter counts brackets itself.
void DLL_CompatBanco(FxTexto *resultado, const FxTexto *sql, const FxTexto *banco, int32_t revenda,
                     bool aceitaDoisPontos) {
    abi::devolveTexto(resultado, [&] {
        return sqltext::compatBanco(abi::texto(sql), abi::texto(banco), revenda, aceitaDoisPontos);
    });
}

// Runs the price-table step alone, hence no kind; a statement holding ":" comes back unchanged
// unless aceitaDoisPontos is set.
void DLL_VerificaTabelaPreco(FxTexto *resultado, const FxTexto *sql, int32_t revenda, bool aceitaDoisPontos) {
    abi::devolveTexto(
        resultado, [&] { return sqltext::verificaTabelaPreco(abi::texto(sql), revenda, aceitaDoisPontos); });
}

void DLL_GeraSQLTabelaPreco(FxTexto *resultado, const FxTexto *coluna, const FxTexto *prefixo,
                            int32_t revenda) {
    abi::devolveTexto(resultado, [&] {
        // An empty prefixo makes PEC_ITEM_ESTOQUE qualify the fallback column.
        return sqltext::geraSQLTabelaPreco(abi::texto(coluna), abi::texto(prefixo), revenda);
    });
}
