// Exports of the SQL value literal family.
#include "ferrix01_sql.h"
#include "sqltext/value_literals.h"
#include "utility/c_abi.h"

namespace abi = qxs::utility::abi;
namespace sqltext = qxs::sqltext;

// Every non-empty result ends in ",", ready for the next element of a value list. An unknown tipo
// gives "" without an error, which leaves the list one element short.
void DLL_AddSQL(FxTexto *resultado, const FxTexto *valor, const FxTexto *tipo, const FxTexto *banco) {
    abi::devolveTexto(
        resultado, [&] { return sqltext::addSQL(abi::texto(valor), abi::texto(tipo), abi::texto(banco)); });
}
void DLL_AddSQLValStr(FxTexto *resultado, const FxTexto *valor) {
    abi::devolveTexto(resultado, [&] { return sqltext::addSQLValStr(abi::texto(valor)); });
}
// The value 2.0 gives a date literal, 2.5 a date-time literal. Zero is a date here, not null.
void DLL_AddSQLValDtm(FxTexto *resultado, FxDataHora valor, const FxTexto *banco) {
    abi::devolveTexto(resultado, [&] { return sqltext::addSQLValDtm(valor, abi::texto(banco)); });
}
void DLL_AddSQLValDbl(FxTexto *resultado, double valor, double marcaNula) {
    abi::devolveTexto(resultado, [&] { return sqltext::addSQLValDbl(valor, marcaNula); });
}
// valor is compared with the marker as floating point, so a marker such as 0.5 never matches and
// no value becomes null.
void DLL_AddSQLValInt(FxTexto *resultado, int32_t valor, double marcaNula) {
    abi::devolveTexto(resultado, [&] { return sqltext::addSQLValInt(valor, marcaNula); });
}
void DLL_RTrimSQL(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco) {
    abi::devolveTexto(resultado, [&] { return sqltext::rTrimSQL(abi::texto(expressao), abi::texto(banco)); });
}
// Unlike the AddSQL family, the Troca functions add no trailing ",".
void DLL_TrocaValorVeskUtils(FxTexto *resultado, const FxTexto *valor) {
    abi::devolveTexto(resultado, [&] { return sqltext::trocaValorVeskUtils(abi::texto(valor)); });
}
void DLL_TrocaStringVeskUtils(FxTexto *resultado, const FxTexto *valor) {
    abi::devolveTexto(resultado, [&] { return sqltext::trocaStringVeskUtils(abi::texto(valor)); });
}
// Zero means null here, so day zero at midnight cannot be written through this function.
void DLL_TrocaDataHoraVeskUtils(FxTexto *resultado, FxDataHora valor, const FxTexto *banco) {
    abi::devolveTexto(resultado, [&] { return sqltext::trocaDataHoraVeskUtils(valor, abi::texto(banco)); });
}
