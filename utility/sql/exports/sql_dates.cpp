// Exports of the per-database SQL date literal family.
#include "ferrix01_sql.h"
#include "sqltext/date_literals.h"
#include "utility/c_abi.h"

namespace abi = qxs::utility::abi;
namespace sqltext = qxs::sqltext;

namespace {

// For builders tied to one database, so no kind is passed. Builder is a template parameter, which
// lets callers hand over a plain function name.
template <typename Builder>
void literal(FxTexto *resultado, FxDataHora data, Builder builder) {
    abi::devolveTexto(resultado, [&] { return builder(data); });
}

template <typename Dispatcher>
void literalOfKind(FxTexto *resultado, FxDataHora data, const FxTexto *banco, Dispatcher dispatcher) {
    // The kind is converted inside the lambda, so anything that conversion or the dispatcher
    // throws is raised within devolveTexto, not in this body.
    abi::devolveTexto(resultado, [&] { return dispatcher(data, abi::texto(banco)); });
}

// Counterpart of literalOfKind for input that is already text: a date text or an SQL expression.
template <typename Wrapper>
void textOfKind(FxTexto *resultado, const FxTexto *texto, const FxTexto *banco, Wrapper wrapper) {
    abi::devolveTexto(resultado, [&] { return wrapper(abi::texto(texto), abi::texto(banco)); });
}

}  // namespace

void DLL_DataPSql(FxTexto *resultado, FxDataHora data, const FxTexto *banco) {
    // A lambda is needed because dataPSql has a third, defaulted parameter. Default arguments are
    // lost when a function is passed by name, so the helper's two-argument call would not compile;
    // here the build stays Library.
    literalOfKind(resultado, data, banco, [](double d, const QString &k) { return sqltext::dataPSql(d, k); });
}
void DLL_DataHoraPSql(FxTexto *resultado, FxDataHora data, const FxTexto *banco) {
    // An unknown kind does not fail: it gets the InterBase form, CAST('...' AS TIMESTAMP).
    literalOfKind(resultado, data, banco, sqltext::dataHoraPSql);
}
void DLL_HoraPSql(FxTexto *resultado, FxDataHora data, const FxTexto *banco) {
    literalOfKind(resultado, data, banco, sqltext::horaPSql);
}
// The text is read with the short date format of the settings, so the same text can mean another
// day under other settings.
void DLL_DmaPSql(FxTexto *resultado, const FxTexto *data, const FxTexto *banco) {
    textOfKind(resultado, data, banco, sqltext::dmaPSql);
}
// expressao goes into the result unchanged, so it must be valid SQL text and never a raw value.
void DLL_TiraHoraDaDataPSql(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco) {
    textOfKind(resultado, expressao, banco, sqltext::tiraHoraDaDataPSql);
}
void DLL_MesPSQL(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco) {
    textOfKind(resultado, expressao, banco, sqltext::mesPSQL);
}
void DLL_AnoPSQL(FxTexto *resultado, const FxTexto *expressao, const FxTexto *banco) {
    textOfKind(resultado, expressao, banco, sqltext::anoPSQL);
}
void DLL_DataPDtOra(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataPDtOra);
}
void DLL_DataHoraPDtHrORA(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataHoraPDtHrORA);
}
void DLL_HoraPHrOra(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::horaPHrOra);
}
void DLL_DataPDtIB(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataPDtIB);
}
void DLL_DataHoraPDtHrIB(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataHoraPDtHrIB);
}
void DLL_HoraPHrIB(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::horaPHrIB);
}
// Day 3 of month 4 is written in the order 3-4, which a session without DATEFORMAT dmy could read
// as March 4.
void DLL_DataPDtSQL(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataPDtSQL);
}
void DLL_DataHoraPDtHrSQL(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataHoraPDtHrSQL);
}
// Month first, unlike the SQL Server literal: the same day is written 4-3.
void DLL_DataPDtInformix(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataPDtInformix);
}
// The literal is a TIMESTAMP whose time part is fixed at zero, so a time of day in data is lost.
void DLL_DataPDtDB2(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataPDtDB2);
}
void DLL_DataPDtPkw(FxTexto *resultado, FxDataHora data) {
    literal(resultado, data, sqltext::dataPDtPkw);
}
// Calls devolveTexto directly because it takes a text without a kind, which none of the helpers
// covers. An empty text gives an empty result; year 49 becomes 2049 and 50 becomes 1950.
void DLL_DmaPDtOra(FxTexto *resultado, const FxTexto *data) {
    abi::devolveTexto(resultado, [&] { return sqltext::dmaPDtOra(abi::texto(data)); });
}
