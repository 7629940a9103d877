// Exports of the SQL list condition family.
#include "ferrix01_sql.h"
#include "sqltext/list_conditions.h"
#include "utility/c_abi.h"

namespace abi = qxs::utility::abi;
namespace sqltext = qxs::sqltext;

// Five items with tamanho 2 give three lists of 2, 2 and 1 items joined by "or"; -2 gives the
// same. Zero fails only from two items on.
void DLL_AjustaInSelectIn(FxTexto *resultado, const FxTexto *coluna, const FxTexto *lista,
                          const FxTexto *operador, int32_t tamanho, bool aspas) {
    abi::devolveTexto(resultado, [&] {
        return sqltext::ajustaInSelectIn(abi::texto(coluna), abi::texto(lista), abi::texto(operador), tamanho,
                                         aspas);
    });
}
// The operator is fixed to "in", except that a single item is compared with "=".
void DLL_AjustaInSelectQtd(FxTexto *resultado, const FxTexto *coluna, const FxTexto *lista, int32_t tamanho,
                           bool aspas) {
    abi::devolveTexto(resultado, [&] {
        return sqltext::ajustaInSelectQtd(abi::texto(coluna), abi::texto(lista), tamanho, aspas);
    });
}
// With forma 2, "1.1,1.2,2.5" gives "((E = 1 and R in (1,2)) or (E = 2 and R in (5)))". A blank
// list counts as "0.0", so the condition is never empty.
void DLL_SQLEmpresaRevendaVeskUtils(FxTexto *resultado, const FxTexto *lista, const FxTexto *colunaEmpresa,
                                    const FxTexto *colunaRevenda, int32_t forma) {
    abi::devolveTexto(resultado, [&] {
        return sqltext::sqlEmpresaRevendaVeskUtils(abi::texto(lista), abi::texto(colunaEmpresa),
                                                   abi::texto(colunaRevenda), forma);
    });
}
// Keeps the order of first appearance: "11.1,1.1,11.2" gives "11,1".
void DLL_SQLEmpresaDeEmpresaRevenda(FxTexto *resultado, const FxTexto *lista) {
    abi::devolveTexto(resultado, [&] { return sqltext::sqlEmpresaDeEmpresaRevenda(abi::texto(lista)); });
}
// The value separator comes before the record separator; both have the same type, so swapped
// arguments still compile. An empty tipos changes how text columns are recognised: by a double
// quote in the column name.
void DLL_SQLChaveCompostaVeskUtils(FxTexto *resultado, const FxTexto *registros, const FxTexto *colunas,
                                   const FxTexto *separadorValor, const FxTexto *separadorRegistro,
                                   const FxTexto *tipos) {
    abi::devolveTexto(resultado, [&] {
        return sqltext::sqlChaveCompostaVeskUtils(abi::texto(registros), abi::texto(colunas),
                                                  abi::texto(separadorValor), abi::texto(separadorRegistro),
                                                  abi::texto(tipos));
    });
}
