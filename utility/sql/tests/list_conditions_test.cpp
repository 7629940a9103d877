// SQL list conditions: every example through the C++ routine and through its export of libFerrix01.so.
#include "sqltext/list_conditions.h"

#include <gtest/gtest.h>

#include <limits>

#include "ferrix01_sql.h"
#include "value_rows.h"

namespace qxs::sqltext {
namespace {

using teste::Linha;
using utility::teste::Arg;

// Builds one example as a row: a label, the direct C++ call, the same call through the library's
// export, the expected text and the expected error code. The lambdas capture by copy because they
// run after this function has returned and its parameters are gone. The Arg objects are locals of
// the second lambda, so the pointers passed to the export stay valid for the whole call.
Linha qtd(const QString &lista, int tamanho, bool aspas, const QString &esperado,
          std::int32_t erro = FX_SEM_ERRO) {
    return {QStringLiteral("Qtd %1 %2 %3").arg(lista).arg(tamanho).arg(aspas),
            [=] { return ajustaInSelectQtd("CAMPO", lista, tamanho, aspas); },
            [=](FxTexto *r) {
                const Arg c("CAMPO"), l(lista);
                DLL_AjustaInSelectQtd(r, &c, &l, tamanho, aspas);
            },
            esperado, erro};
}

// Same pattern as qtd, with the operator as one more text. The expected error code is last so that
// rows expecting success can leave it out.
Linha in(const QString &lista, const QString &operador, int tamanho, bool aspas, const QString &esperado,
         std::int32_t erro = FX_SEM_ERRO) {
    return {QStringLiteral("In %1 %2 %3 %4").arg(lista, operador).arg(tamanho).arg(aspas),
            [=] { return ajustaInSelectIn("CAMPO", lista, operador, tamanho, aspas); },
            [=](FxTexto *r) {
                const Arg c("CAMPO"), l(lista), o(operador);
                DLL_AjustaInSelectIn(r, &c, &l, &o, tamanho, aspas);
            },
            esperado, erro};
}

Linha empresaRevenda(const QString &lista, int forma, const QString &esperado,
                     std::int32_t erro = FX_SEM_ERRO) {
    // The label keeps 40 characters of the list, since some rows pass a thousand dealers.
    return {QStringLiteral("EmpresaRevenda %1 %2").arg(lista.left(40)).arg(forma),
            [=] { return sqlEmpresaRevendaVeskUtils(lista, "EMP", "REV", forma); },
            [=](FxTexto *r) {
                const Arg l(lista), e("EMP"), v("REV");
                DLL_SQLEmpresaRevendaVeskUtils(r, &l, &e, &v, forma);
            },
            esperado, erro};
}

Linha empresas(const QString &lista, const QString &esperado, std::int32_t erro = FX_SEM_ERRO) {
    return {"Empresas " + lista, [=] { return sqlEmpresaDeEmpresaRevenda(lista); },
            [=](FxTexto *r) {
                const Arg l(lista);
                DLL_SQLEmpresaDeEmpresaRevenda(r, &l);
            },
            esperado, erro};
}

// The separators come after the error code, so a row that changes them must also write out the
// code, even when it is FX_SEM_ERRO.
Linha chave(const QString &registros, const QString &colunas, const QString &tipos, const QString &esperado,
            std::int32_t erro = FX_SEM_ERRO, const QString &sepValor = ";",
            const QString &sepRegistro = "|") {
    return {QStringLiteral("Chave %1 %2 %3").arg(registros.left(40), colunas, tipos),
            [=] { return sqlChaveCompostaVeskUtils(registros, colunas, sepValor, sepRegistro, tipos); },
            [=](FxTexto *r) {
                const Arg g(registros), c(colunas), v(sepValor), s(sepRegistro), t(tipos);
                DLL_SQLChaveCompostaVeskUtils(r, &g, &c, &v, &s, &t);
            },
            esperado, erro};
}

// Covers how a list is cut into IN groups of a given size. Five items at size 2 give (1, 2), (3,
// 4) and (5), joined by "or"; at size 5 or 10 they stay in one group. The blanks and line breaks
// are part of the expected text: a list in one group opens with two blanks after the bracket, a
// cut one with a single blank.
TEST(ListConditions, InListsInChunks) {
    // A size of -2 cuts like 2, and the smallest int, which has no positive counterpart in an int,
    // leaves the list whole. A lone item becomes "= 7" whatever the size, even 0, while
    // ajustaInSelectIn keeps the operator it was given and writes "in (7)". With quoting on,
    // single quotes inside a value are dropped: a'b becomes 'ab'.
    const Linha linhas[] = {
        qtd("1,2,3,4,5", 2, false, "( (CAMPO in (1, 2)) \nor (CAMPO in (3, 4)) \nor (CAMPO in (5))  )"),
        qtd("1,2,3,4,5", 10, false, "(  (CAMPO in (1, 2, 3, 4, 5))  )"),
        qtd("1,2,3,4,5", 5, false, "(  (CAMPO in (1, 2, 3, 4, 5))  )"),
        qtd("1,2,3,4", 2, false, "( (CAMPO in (1, 2)) \nor (CAMPO in (3, 4))  )"),
        qtd("1,2,3,4,5", -2, false, "( (CAMPO in (1, 2)) \nor (CAMPO in (3, 4)) \nor (CAMPO in (5))  )"),
        qtd("1,2", 1, false, "( (CAMPO in (1)) \nor (CAMPO in (2))  )"),
        qtd("1 ,2 ,3", 1, false, "( (CAMPO in (1)) \nor (CAMPO in (2)) \nor (CAMPO in (3))  )"),
        qtd("7", 2, false, "(  (CAMPO = 7)  )"),
        qtd("7", 0, false, "(  (CAMPO = 7)  )"),
        qtd("", 2, false, ""),
        qtd("a'b,c", 10, true, "(  (CAMPO in ('ab', 'c'))  )"),
        qtd("a'b,c", 1, true, "( (CAMPO in ('ab')) \nor (CAMPO in ('c'))  )"),
        qtd("", 2, true, "(  (CAMPO = '')  )"),  // the quoted empty list is one item
        qtd("x') or ('1'='1", 2, true, "(  (CAMPO = 'x) or (1=1')  )"),
        // Mended: an explicit division-by-zero error instead of an integer division by zero.
        qtd("1,2", 0, false, "", FX_ERRO_DIVISAO_POR_ZERO),
        qtd("1,2", std::numeric_limits<int>::min(), false, "(  (CAMPO in (1, 2))  )"),
        in("7", "in", 2, false, "(  (CAMPO in (7))  )"),
        in("1,2,3", "not in", 2, false, "( (CAMPO not in (1, 2)) \nor (CAMPO not in (3))  )"),
        in("1,2", "in", 0, true, "", FX_ERRO_DIVISAO_POR_ZERO),
    };
    for (const Linha &linha : linhas) teste::confere(linha);
}

// Lists here are pairs written company.dealer. Form 0 gives one condition per pair, form 1 only
// the companies, and form 2 gathers the dealers of a company into one IN list.
TEST(ListConditions, CompaniesAndDealers) {
    QString mil;
    QString grupos = "((EMP = 1 and REV in (";
    for (int i = 1; i <= 1000; ++i) {
        mil += (i > 1 ? "," : "") + QStringLiteral("1.%1").arg(i);
        // The expected text is built beside the input. Dealers 1 to 900 fill the first group; 901
        // opens the second, so it is the one number after the first that takes no comma.
        grupos += (i > 1 && i != 901 ? "," : "") + QString::number(i);
        if (i == 900) grupos += ")) or (EMP = 1 and REV in (";
    }
    grupos += ")))";
    QString mil999 = mil;
    // Changes only the companies: a dealer number is followed by a comma or the end of the text,
    // so "1." occurs nowhere else.
    mil999.replace("1.", "999.");
    QString grupos999 = grupos;
    // Both groups name the company, and replace changes every occurrence, so the expected cut
    // stays after dealer 900.
    grupos999.replace("EMP = 1 ", "EMP = 999 ");

    // Form 1 keeps repeats (1,1,2). Form 2 joins only neighbours: in 1.1,2.5,1.2 company 1 appears
    // in two groups. An empty list asks for company 0 and dealer 0 in all three forms. A trailing
    // comma is ignored in form 1, while an empty pair in the middle raises a conversion error in
    // form 0. Unlike form 1, sqlEmpresaDeEmpresaRevenda lists a company once, in order of first
    // appearance.
    const Linha linhas[] = {
        empresaRevenda("1.1,1.2,2.5", 0,
                       "(EMP = 1 and REV = 1) or (EMP = 1 and REV = 2) or (EMP = 2 and REV = 5)"),
        empresaRevenda("1.1,1.2,2.5", 1, "EMP in (1,1,2)"),
        empresaRevenda("1.1,1.2,2.5", 2, "((EMP = 1 and REV in (1,2)) or (EMP = 2 and REV in (5)))"),
        empresaRevenda("1.1,2.5,1.2", 2,
                       "((EMP = 1 and REV in (1)) or (EMP = 2 and REV in (5)) or (EMP = 1 and REV in (2)))"),
        empresaRevenda("1.1, 1.2", 2, "((EMP = 1 and REV in (1,2)))"),  // companies compared trimmed
        empresaRevenda("", 0, "(EMP = 0 and REV = 0)"), empresaRevenda(" ", 1, "EMP in (0)"),
        empresaRevenda("", 2, "(EMP = 0 and REV = 0)"),
        empresaRevenda("3.4", 2, "(EMP = 3 and REV = 4)"),  // one point: form 0
        empresaRevenda("1.1,", 1, "EMP in (1)"), empresaRevenda(mil, 2, grupos),
        // Mended: the group is cut by a flag, so company 999 is cut at 900 dealers too.
        empresaRevenda(mil999, 2, grupos999), empresaRevenda("1.1", 3, "", FX_ERRO_ARGUMENTO),
        empresaRevenda("1.1", -1, "", FX_ERRO_ARGUMENTO),
        empresaRevenda("1.1,,2.2", 0, "", FX_ERRO_CONVERSAO),
        empresaRevenda("12", 1, "", FX_ERRO_CONVERSAO),  // no point: no company
        empresas("1.1,1.2,2.5", "1,2"), empresas("11.1,1.1", "11,1"), empresas("", ""),
        empresas("1.1,01.2", "1,01"),  // compared as written
    };
    for (const Linha &linha : linhas) teste::confere(linha);
}

// Covers keys of several columns, given as records of values. With two columns and no types,
// records sharing the first value are gathered into an IN list on the second; with types, or with
// one or three columns, each record becomes its own chain of equalities.
TEST(ListConditions, CompositeKeys) {
    QString registros;
    QString listas = "(EMP = 1 and REV in (";
    for (int i = 1; i <= 1000; ++i) {
        registros += (i > 1 ? "|" : "") + QStringLiteral("1;%1").arg(i);
        // The first IN list ends after 951 values, so 952 starts the next one and takes no comma.
        listas += (i > 1 && i != 952 ? "," : "") + QString::number(i);
        if (i == 951) listas += ") or EMP = 1 and REV in (";
    }
    listas += "))";

    // The type S, or quotes around a column name when no types are given, asks for a quoted value.
    // The two treat an inner quote differently: typed, O'Neil becomes 'ONeil'; untyped, a'b
    // becomes 'a''b'. With an empty record separator the whole text is one record, so 1;10|1;11
    // splits at ";" into 1, 10|1 and 11, one value too many for two columns.
    const Linha linhas[] = {
        chave("1;10|1;11|2;20", "EMP;REV", "", "(EMP = 1 and REV in (10,11) or EMP = 2 and REV in (20))"),
        chave("1;Azul|2;Verde", "EMP;COR", "N;S", "(EMP = 1 and COR = 'Azul' or EMP = 2 and COR = 'Verde')"),
        chave("1;O'Neil", "EMP;'COR'", "N;S", "(EMP = 1 and COR = 'ONeil')"),  // typed: quotes removed
        chave("1;a'b|1;c", "EMP;\"COD\"", "", "(EMP = 1 and COD in ('a''b','c'))"),
        chave("a;1|b;2", "\"COD\";N", "", "(COD = 'a' and N in (1) or COD = 'b' and N in (2))"),
        chave("1|2", "EMP", "", "(EMP = 1 or EMP = 2)"),
        chave("1;2;3|4;5;6", "A;B;C", "", "(A = 1 and B = 2 and C = 3 or A = 4 and B = 5 and C = 6)"),
        chave(" 1 ; 10 | 2 ; 20 ", "EMP;REV", "", "(EMP = 1 and REV in (10) or EMP = 2 and REV in (20))"),
        chave("1::10##1::11", "EMP;REV", "", "(EMP = 1 and REV in (10,11))", FX_SEM_ERRO, "::", "##"),
        chave("1;10", "EMP;REV", "", "(EMP = 1 and REV in (10))", FX_SEM_ERRO, ";", ""),
        chave("1;10|1;11", "EMP;REV", "", "", FX_ERRO_CONVERSAO, ";", ""),  // one record of three values
        chave("", "EMP;REV", "", "()"),
        chave(registros, "EMP;REV", "", listas),
        // Malformed records (mended): empty ones are passed over, the others raise naming their number.
        chave("1;10||  |2;20", "EMP;REV", "", "(EMP = 1 and REV in (10) or EMP = 2 and REV in (20))"),
        chave("1;10|1", "EMP;REV", "", "", FX_ERRO_CONVERSAO),
        chave("1;", "EMP;REV", "", "", FX_ERRO_CONVERSAO),
        chave(";1", "EMP;REV", "", "", FX_ERRO_CONVERSAO),
        chave("1;2;3", "EMP;REV", "", "", FX_ERRO_CONVERSAO),
        chave("1;2;3", "EMP;REV", "N;N", "", FX_ERRO_CONVERSAO),
        chave("1;2", "EMP;REV", "", "", FX_ERRO_CONVERSAO, "", "|"),
    };
    for (const Linha &linha : linhas) teste::confere(linha);
}

// Values written without quotes become part of the SQL itself, so text that is not a plain number
// must raise a conversion error and give no SQL.
TEST(ListConditions, HostileValuesInUnquotedPlaces) {
    // The near misses matter as much as the obvious ones: a hexadecimal form, a double sign, two
    // points, an exponent without digits. The last text has a null character in its middle and is
    // joined from pieces, since a plain literal would be read only up to the null.
    const QString hostis[] = {"1 or 1=1", "1); delete from GER_REVENDA --", "0x10", "--1", "1.2.3",
                              "1e",       QString("1") + QChar(0) + "1"};
    for (const QString &valor : hostis) {
        // Puts the same value in each unquoted place: a lone item, the second group of a cut list,
        // a dealer, a company, and either column of a key. One bad value fails the whole call,
        // even when the items before it are good.
        const Linha linhas[] = {
            qtd(valor, 2, false, "", FX_ERRO_CONVERSAO),
            qtd("1," + valor, 1, false, "", FX_ERRO_CONVERSAO),
            in(valor, "in", 2, false, "", FX_ERRO_CONVERSAO),
            empresaRevenda("1." + valor, 0, "", FX_ERRO_CONVERSAO),
            empresaRevenda(valor + ".1,2.2", 1, "", FX_ERRO_CONVERSAO),
            // The company is the text before the first point: "1.2.3" is company 1.
            valor.contains(u'.') ? empresas(valor + ".1", "1")
                                 : empresas(valor + ".1", "", FX_ERRO_CONVERSAO),
            chave("1;" + valor, "EMP;REV", "", "", FX_ERRO_CONVERSAO),
            chave(valor + ";1", "EMP;REV;X", "", "", FX_ERRO_CONVERSAO),
            chave("1;" + valor, "EMP;COR", "N;N", "", FX_ERRO_CONVERSAO),
        };
        for (const Linha &linha : linhas) teste::confere(linha);
    }
    // The explicit length of 3 keeps the null character; without it the text would end after "a".
    const QString nulo = QString::fromUtf16(u"a\0b", 3);
    // Quoting does not make a null character acceptable: it is refused in quoted places too.
    // Quotes in an untyped value are doubled, so the last text stays inside one literal.
    const Linha linhas[] = {
        qtd(nulo, 2, true, "", FX_ERRO_CONVERSAO),
        chave("1;" + nulo, "EMP;\"COD\"", "", "", FX_ERRO_CONVERSAO),
        chave("1;" + nulo, "EMP;COD", "N;S", "", FX_ERRO_CONVERSAO),
        chave("1;x' or '1'='1", "EMP;\"COD\"", "", "(EMP = 1 and COD in ('x'' or ''1''=''1'))"),
    };
    for (const Linha &linha : linhas) teste::confere(linha);
}

}  // namespace
}  // namespace qxs::sqltext
