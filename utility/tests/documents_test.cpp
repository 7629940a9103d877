// Tax numbers, postal codes, e-mail addresses and check digits: every example run through the C++ routine
// and through its export of libFerrix01.so (result and error class).
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "ferrix01_call.h"
#include "ferrix01_documents.h"
#include "routine_error_class.h"
#include "utility/check_digits.h"
#include "utility/tax_numbers.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;
using teste::classeDaRotina;

using ExportTexto = void (*)(FxTexto *, const FxTexto *);
using ExportTeste = bool (*)(const FxTexto *);
using RotinaTexto = QString (*)(const QString &);
using RotinaTeste = bool (*)(const QString &);

// A row of a routine with a text result: the expected text, or the error class when it raises.
struct LinhaTexto {
    // The export and the C++ routine of a row must be the same operation, since both are held to
    // the same expected result.
    ExportTexto exportacao;
    RotinaTexto rotina;
    QString entrada;
    QString esperado;
    // Left out in the rows that succeed. When it is set, esperado is not compared with anything.
    std::int32_t erro = FX_SEM_ERRO;
};

// Runs one row twice, directly and through the export. The direct call reports its exception as an
// error class, so both ways can be compared with the same number; a difference between them points
// at the wrapper and not at the routine.
void confere(const LinhaTexto &linha) {
    SCOPED_TRACE(linha.entrada.toStdString());
    QString obtido;
    EXPECT_EQ(classeDaRotina([&] { obtido = linha.rotina(linha.entrada); }), linha.erro);
    if (linha.erro == FX_SEM_ERRO) {
        EXPECT_EQ(obtido, linha.esperado);
    }
    const Arg entrada(linha.entrada);
    const auto chamada = chamaTexto([&](FxTexto *r) { linha.exportacao(r, &entrada); });
    EXPECT_EQ(chamada.erro, linha.erro);
    // A failed export must hand back an empty text and not a half-built one, so the expectation
    // switches to an empty QString when the row names an error.
    EXPECT_EQ(chamada.valor, linha.erro == FX_SEM_ERRO ? linha.esperado : QString());
}

// A row of a test: the expected answer, or the error class when it raises.
struct LinhaTeste {
    ExportTeste exportacao;
    RotinaTeste rotina;
    QString entrada;
    bool esperado;
    std::int32_t erro = FX_SEM_ERRO;
};

void confere(const LinhaTeste &linha) {
    SCOPED_TRACE(linha.entrada.toStdString());
    // Set to the opposite of the expected answer, so a routine that returned without giving a
    // value could not pass by luck.
    bool obtido = !linha.esperado;
    EXPECT_EQ(classeDaRotina([&] { obtido = linha.rotina(linha.entrada); }), linha.erro);
    if (linha.erro == FX_SEM_ERRO) {
        EXPECT_EQ(obtido, linha.esperado);
    }
    const Arg entrada(linha.entrada);
    const auto chamada = chamaValor([&] { return linha.exportacao(&entrada); });
    EXPECT_EQ(chamada.erro, linha.erro);
    // A failing export has to answer false, whatever the row expects.
    EXPECT_EQ(chamada.valor, linha.erro == FX_SEM_ERRO && linha.esperado);
}

// For 11222333000181 the weighted sum of the first twelve digits is 102, remainder 3 by 11, so the
// first check digit is 11 - 3 = 8. With that 8 included the sum is 120, remainder 10, which gives
// 1. Fourteen equal ones fail by this arithmetic alone: the sum is 58, which asks for an 8.
TEST(TaxNumbers, CompanyNumber) {
    // Where a letter stands decides the outcome: among the first twelve positions it raises the
    // conversion error, in the two check positions it only makes the number invalid. Positions are
    // counted after the zeros are put in front, so "-10" has its sign in position 12 and raises.
    const LinhaTeste linhas[] = {
        {DLL_CGCValido, cgcValido, "11222333000181", true},
        {DLL_CGCValido, cgcValido, "11.222.333/0001-81", false},  // 18 characters
        {DLL_CGCValido, cgcValido, "", true},                     // fourteen zeros
        {DLL_CGCValido, cgcValido, "00000000000000", true},
        {DLL_CGCValido, cgcValido, "11111111111111", false},
        {DLL_CGCValido, cgcValido, "11222333000182", false},
        {DLL_CGCValido, cgcValido, "11222333000191", false},  // first check digit wrong
        {DLL_CGCValido, cgcValido, "1122A333000181", false, FX_ERRO_CONVERSAO},
        {DLL_CGCValido, cgcValido, "112223330001A1", false},  // position 13
        {DLL_CGCValido, cgcValido, "1122233300018A", false},  // position 14
        {DLL_CGCValido, cgcValido, "191", true},              // zeros put in front
        {DLL_CGCValido, cgcValido, "192", false},
        {DLL_CGCValido, cgcValido, "A", false},  // zeros put in front: the letter is position 14
        {DLL_CGCValido, cgcValido, "-10", false, FX_ERRO_CONVERSAO},  // position 12
    };
    for (const LinhaTeste &linha : linhas) confere(linha);
}

// For 11144477735 the first sum is 162, remainder 8, check digit 3; the second is 204, remainder
// 6, check digit 5. Unlike the company number, unreadable text gives false here and no error.
// Separators are accepted only as the complete mask, and surplus leading zeros do not count
// towards the length.
TEST(TaxNumbers, PersonalNumberKeepsTheEmptyTextAndRefusesNonNumbers) {
    const LinhaTeste linhas[] = {
        {DLL_CPFValido, cpfValido, "11144477735", true},
        {DLL_CPFValido, cpfValido, "11144477736", false},
        {DLL_CPFValido, cpfValido, "00000000191", true},
        {DLL_CPFValido, cpfValido, "191", true},  // leading zeros left out
        {DLL_CPFValido, cpfValido, "000000000000191", true},
        {DLL_CPFValido, cpfValido, " 11144477735\t", true},
        {DLL_CPFValido, cpfValido, "111444777350", false},  // 12 digits
        {DLL_CPFValido, cpfValido, "", true},
        {DLL_CPFValido, cpfValido, "   ", true},
        {DLL_CPFValido, cpfValido, "00000000000", true},
        {DLL_CPFValido, cpfValido, "111.444.777-35", true},
        // Mended: a reading that took these for 0 called them valid.
        {DLL_CPFValido, cpfValido, "111.444.777-36", false},
        {DLL_CPFValido, cpfValido, "abc", false},
        {DLL_CPFValido, cpfValido, "-11144477735", false},
        {DLL_CPFValido, cpfValido, "111.444.77735", false},
        {DLL_CPFValido, cpfValido, "111,444,777-35", false},
        {DLL_CPFValido, cpfValido, "\u0661\u0669\u0661", false},  // digits of another script
    };
    for (const LinhaTeste &linha : linhas) confere(linha);
}

// Both routines must agree on every row. For 20123456786 the weighted sum is 148, remainder 5, so
// the check digit is 11 - 5 = 6. For 20000000010 the sum is 12, remainder 1, and the needed 10
// does not fit in one digit, so no last digit could make that number valid.
TEST(TaxNumbers, ArgentineNumbers) {
    const std::pair<ExportTeste, RotinaTeste> rotinas[] = {{DLL_CUITValido, cuitValido},
                                                           {DLL_CUILValido, cuilValido}};
    for (const auto &[exportacao, rotina] : rotinas) {
        const LinhaTeste linhas[] = {
            {exportacao, rotina, "20123456786", true},
            {exportacao, rotina, "20123456787", false},
            {exportacao, rotina, "2012345678", false},  // ten digits
            {exportacao, rotina, "201234567860", false},
            {exportacao, rotina, "2012345678A", false},
            {exportacao, rotina, "20-12345678-6", false},
            {exportacao, rotina, "00000000000", true},
            {exportacao, rotina, "20000000010", false},  // remainder 1: check digit 10
            {exportacao, rotina, "", false},
        };
        for (const LinhaTeste &linha : linhas) confere(linha);
    }
}

// Two manners of filling a mask. The formata routines put zeros in front and keep the last
// characters, so surplus ones are lost on the left. strToCgc adds nothing and keeps the first
// fourteen: "12345" fills the first two groups and leaves the others empty, with the separators
// still in place. Neither manner checks that the characters are digits.
TEST(TaxNumbers, PrintedForms) {
    const LinhaTexto linhas[] = {
        {DLL_FormataCGC, formataCGC, "1", "00.000.000/0000-01"},
        {DLL_FormataCGC, formataCGC, "11222333000181", "11.222.333/0001-81"},
        {DLL_FormataCGC, formataCGC, "9911222333000181", "11.222.333/0001-81"},  // keeps the last
        {DLL_FormataCGC, formataCGC, "AB", "00.000.000/0000-AB"},
        {DLL_FormataCPF, formataCPF, "191", "000.000.001-91"},
        {DLL_FormataCPF, formataCPF, "", "000.000.000-00"},
        {DLL_FormataCUIL, formataCUIL, "20123456786", "20-12345678-6"},
        {DLL_FormataCUIL, formataCUIL, "5", "00-00000000-5"},
        {DLL_StrToCgc, strToCgc, "12345", "12.345./-"},
        {DLL_StrToCgc, strToCgc, "12345678000195", "12.345.678/0001-95"},
        {DLL_StrToCgc, strToCgc, "", "../-"},
        {DLL_StrToCgc, strToCgc, "1234567800019599", "12.345.678/0001-95"},
    };
    for (const LinhaTexto &linha : linhas) confere(linha);
}

TEST(TaxNumbers, StateOfPostalCode) {
    struct Caso {
        double cep;
        QString uf;
    };
    // The rows stand mostly at the edges of neighbouring ranges, such as 19999999 and 20000000, so
    // a bound moved by one is noticed. There is no limit at either end: negative numbers belong to
    // the first range and 1e12 to the last. From 76800000 to 76999999 the result is empty, and AM
    // appears on both sides of RR.
    const Caso casos[] = {
        {1310100, "SP"},
        {0, "SP"},
        {-5, "SP"},
        {19999999, "SP"},
        {20000000, "RJ"},
        {28999999, "RJ"},
        {29000000, "ES"},
        {68899999, "PA"},
        {68950000, "AP"},
        {69050000, "AM"},
        {69350000, "RR"},
        {69399999, "RR"},
        {69400000, "AM"},
        {69899999, "AM"},
        {69900000, "AC"},
        {70000000, "DF"},
        {72799999, "DF"},
        {72800000, "GO"},
        {72999999, "GO"},
        {73000000, "DF"},
        {73699999, "DF"},
        {73700000, "GO"},
        {76799999, "GO"},
        {76800000, ""},
        {76850000, ""},
        {76999999, ""},
        {77000000, "TO"},
        {79999999, "MS"},
        {99999999, "RS"},
        {1e12, "RS"},
        {76999999.5, "TO"},                              // between the bounds' whole numbers
        {std::numeric_limits<double>::quiet_NaN(), ""},  // compares with nothing
    };
    for (const Caso &caso : casos) {
        // The value alone identifies the failing row, since the same expectations serve the
        // routine and the export.
        SCOPED_TRACE(caso.cep);
        EXPECT_EQ(cepUF(caso.cep), caso.uf);
        const auto chamada = chamaTexto([&](FxTexto *r) { DLL_CEP_UF(r, caso.cep); });
        EXPECT_EQ(chamada.valor, caso.uf);
        EXPECT_EQ(chamada.erro, FX_SEM_ERRO);
    }
}

TEST(TaxNumbers, EmailAddresses) {
    // The first rows each shorten one part by a character: two are needed before the "@", two
    // between it and the "." and two after that. This is a test of shape only, and the empty text
    // passes it.
    const LinhaTeste linhas[] = {
        {DLL_Email_Valido, emailValido, "ab@cd.ef", true},
        {DLL_Email_Valido, emailValido, "a@cd.ef", false},
        {DLL_Email_Valido, emailValido, "ab@c.ef", false},
        {DLL_Email_Valido, emailValido, "ab@cd.e", false},
        {DLL_Email_Valido, emailValido, "ab@cdef", false},
        {DLL_Email_Valido, emailValido, "", true},
        {DLL_Email_Valido, emailValido, "abcdef", false},
        {DLL_Email_Valido, emailValido, "a.b@cd.ef", true},
        {DLL_Email_Valido, emailValido, "ab@cd.e.f", true},   // counted from the first "." on
        {DLL_Email_Valido, emailValido, "ab@cd.ef@g", true},  // the last "@" stands far enough
    };
    for (const LinhaTeste &linha : linhas) confere(linha);
}

// The weights can be read from the rows. In modulo10 they alternate 2 and 1 from the right: "123"
// gives 6 + 2 + 2 = 10, hence 0. In digitoCodigoBarras they run from 2 to 9 and start again. In
// calculaBrasil the last digit weighs 9, the one before it 8, and the remainder itself is the
// digit: 6 x 9 = 54 leaves 10, written "X".
TEST(CheckDigits, EveryRoutine) {
    // calculaBradesco subtracts its remainder from 11: a final 1 weighs 2 and gives 9, a 1 before
    // it weighs 3 and gives 8. A final 6 gives 12, remainder 1, and the resulting 10 is written
    // "P". The two bank routines need their full count of digits and ignore what follows, while
    // the other two read the whole text and accept an empty one.
    const LinhaTexto linhas[] = {
        {DLL_Modulo10, modulo10, "0", "0"},
        {DLL_Modulo10, modulo10, "", "0"},
        {DLL_Modulo10, modulo10, "1", "8"},
        {DLL_Modulo10, modulo10, "9", "1"},  // 18 counts as 9
        {DLL_Modulo10, modulo10, "123", "0"},
        {DLL_Modulo10, modulo10, "12", "5"},  // 2x2 + 1x1
        {DLL_Modulo10, modulo10, "1a", "", FX_ERRO_CONVERSAO},
        {DLL_DigitoCodigoBarras, digitoCodigoBarras, "0", "1"},
        {DLL_DigitoCodigoBarras, digitoCodigoBarras, "1", "9"},
        {DLL_DigitoCodigoBarras, digitoCodigoBarras, "", "1"},
        {DLL_DigitoCodigoBarras, digitoCodigoBarras, "100000000", "9"},  // weight 2 again: sum 2
        {DLL_DigitoCodigoBarras, digitoCodigoBarras, "6", "1"},          // remainder 1: d = 10
        {DLL_DigitoCodigoBarras, digitoCodigoBarras, " 1", "", FX_ERRO_CONVERSAO},
        {DLL_CalculaBrasil, calculaBrasil, "00000000001", "9"},
        {DLL_CalculaBrasil, calculaBrasil, "00000000010", "8"},
        {DLL_CalculaBrasil, calculaBrasil, "00000000100", "7"},
        {DLL_CalculaBrasil, calculaBrasil, "00000000006", "X"},
        {DLL_CalculaBrasil, calculaBrasil, "000000000109", "8"},  // the twelfth is not read
        {DLL_CalculaBrasil, calculaBrasil, "00000000001x", "9"},
        {DLL_CalculaBrasil, calculaBrasil, "0000000001", "", FX_ERRO_CONVERSAO},  // ten digits
        {DLL_CalculaBrasil, calculaBrasil, "", "", FX_ERRO_CONVERSAO},
        {DLL_CalculaBrasil, calculaBrasil, "0000000000a", "", FX_ERRO_CONVERSAO},
        {DLL_CalculaBradesco, calculaBradesco, "00000000000000", "0"},
        {DLL_CalculaBradesco, calculaBradesco, "00000000000010", "8"},
        {DLL_CalculaBradesco, calculaBradesco, "00000000000001", "9"},
        {DLL_CalculaBradesco, calculaBradesco, "00000000000006", "P"},
        {DLL_CalculaBradesco, calculaBradesco, "000000000000019", "9"},
        {DLL_CalculaBradesco, calculaBradesco, "0000000000001", "", FX_ERRO_CONVERSAO},  // 13 digits
        {DLL_CalculaBradesco, calculaBradesco, "0000000000000-", "", FX_ERRO_CONVERSAO},
    };
    for (const LinhaTexto &linha : linhas) confere(linha);
}

}  // namespace
}  // namespace qxs::utility
