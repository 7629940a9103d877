/*
 * Checks the client wrappers against the library's exports called directly, and the local routines
 * against their library counterparts. The helpers vista, recebe and chama repeat the text passing
 * on their own, so the expected values do not depend on the wrappers under test. The error test
 * depends on call order, because each call to the library changes what the error slot holds.
 */
#include "common/ferrix_client.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <random>
#include <stdexcept>

#include "common/ferrix_local.h"
#include "ferrix01.h"
#include "rtl/errors.h"

namespace qxs::common {
namespace {

// The exports called directly, as the wrappers' reference.
FxTexto vista(const QString &texto) {
    // The structure has a non-const pointer for arguments and results alike, hence the cast. The
    // view is valid only while texto lives unchanged.
    return FxTexto{const_cast<char16_t *>(reinterpret_cast<const char16_t *>(texto.utf16())),
                   static_cast<int32_t>(texto.size())};
}

QString recebe(FxTexto &resultado) {
    // The length is passed explicitly, so a zero code unit does not end the text. The copy must
    // come before the release.
    QString texto(reinterpret_cast<const QChar *>(resultado.dados), resultado.tamanho);
    FX_LiberaTexto(&resultado);
    return texto;
}

using ExportacaoTexto = void (*)(FxTexto *, const FxTexto *);

// Leaves the error slot unread, so a test can call an export here and then examine what it left
// there.
QString chama(ExportacaoTexto exportacao, const QString &texto) {
    const FxTexto argumento = vista(texto);
    FxTexto resultado{nullptr, 0};
    exportacao(&resultado, &argumento);
    return recebe(resultado);
}

// Builds texts from raw code units, such as a zero in the middle or surrogates in the wrong order,
// which a plain literal would not carry reliably.
QString unidades(std::initializer_list<char16_t> codigos) {
    QString texto;
    for (const char16_t c : codigos) texto.append(QChar(c));
    return texto;
}

TEST(FerrixClient, WrappersEqualTheExports) {
    const QString textos[] = {"",
                              "   ",
                              ",",
                              "1.234,56",
                              "-15",
                              "--1",
                              "1 2",
                              "+1",
                              "1e5",
                              "a,b,,c",
                              "aAaA,",
                              " \t12\t ",
                              "abc",
                              "c",
                              unidades({0x0000, 0x0002, 0xFFFF, 0xD800, 0xDFFF}),
                              unidades({0x0661})};
    // The zero and 0xFFFF characters also occur in one of the texts above, so counting them is
    // tested with matches as well as without.
    const QChar caracteres[] = {',', 'a', 'A', QChar(u'\0'), QChar(0xFFFF)};
    for (const QString &texto : textos) {
        const FxTexto argumento = vista(texto);
        EXPECT_EQ(isNumber(texto), DLL_IsNumber(&argumento)) << texto.toStdString();
        for (const QChar c : caracteres) {
            EXPECT_EQ(numStr(texto, c), DLL_NumStr(&argumento, c.unicode())) << texto.toStdString();
            EXPECT_EQ(numStrLocal(texto, c), numStr(texto, c)) << texto.toStdString();
        }
        EXPECT_EQ(cript(texto), chama(DLL_Cript, texto));
        EXPECT_EQ(deCript(texto), chama(DLL_DeCript, texto));
        // Unscrambling must restore every text exactly, including the empty one and the one with
        // unpaired surrogates.
        EXPECT_EQ(deCript(cript(texto)), texto);
    }
    // Fixed answers: the comparisons above would still pass if wrapper and export changed
    // together.
    EXPECT_EQ(cript("abc"), "^_a");
    EXPECT_EQ(numStr("a,b,,c", ','), 3);
}

TEST(FerrixClient, ServersOwnNumStr) {
    EXPECT_EQ(numStrLocal("a,b,,c", ','), 3);
    EXPECT_EQ(numStrLocal("", ','), 0);
    // Upper and lower case count as different characters.
    EXPECT_EQ(numStrLocal("A", 'a'), 0);
}

TEST(FerrixClient, TheLibrarysErrorBecomesTheRoutinesException) {
    // 41 characters: the table scrambler raises a conversion error inside the library.
    const QString longo(41, QChar('a'));
    (void)chama(DLL_Criptografa, longo);
    // Written out instead of using EXPECT_THROW because the message is examined too: it must have
    // crossed the library boundary and mention 40.
    try {
        levantaErroDaBiblioteca();
        FAIL() << "no exception";
    } catch (const rtl::EConvertError &erro) {
        EXPECT_TRUE(rtl::errorText(erro).contains("40")) << erro.what();
    }

    // A good call clears the slot.
    (void)chama(DLL_Cript, "abc");
    EXPECT_NO_THROW(levantaErroDaBiblioteca());

    // A length of -1 can only be sent by calling the export directly, since the wrappers take the
    // length from a QString.
    const FxTexto negativo{nullptr, -1};
    FxTexto resultado{nullptr, 0};
    DLL_Cript(&resultado, &negativo);
    EXPECT_THROW(levantaErroDaBiblioteca(), std::invalid_argument);
    // A wrapper clears it with its own successful call.
    EXPECT_EQ(cript("c"), "a");
    EXPECT_NO_THROW(levantaErroDaBiblioteca());
}

TEST(FerrixClient, LocalUnscramblerEqualsTheExport) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 gerador(99);
    std::uniform_int_distribution<int> imprimivel(33, 126);
    std::uniform_int_distribution<int> qualquer(0, 0xFFFF);
    QStringList formas;
    // Forms of texts with 1 to 40 characters; each must have 255 characters and unscramble locally
    // to its source.
    for (int n = 1; n <= 40; ++n) {
        QString texto;
        for (int i = 0; i < n; ++i) texto.append(QChar(static_cast<char16_t>(imprimivel(gerador))));
        const QString forma = chama(DLL_Criptografa, texto);
        ASSERT_EQ(forma.size(), 255);
        EXPECT_EQ(decriptografa(forma), texto);
        formas << forma;
    }
    // Anything else: wrong lengths, a foreign length character, random code units.
    formas << "" << formas[3].left(254) << formas[3] + "x" << formas[3].left(254) + QChar(u'\u00FF');
    // Noise of the right length, so that length alone cannot reject it: odd rounds use printable
    // characters, even rounds any code unit.
    for (int i = 0; i < 50; ++i) {
        QString ruido;
        for (int p = 0; p < 255; ++p)
            ruido.append(QChar(static_cast<char16_t>(i % 2 ? imprimivel(gerador) : qualquer(gerador))));
        formas << ruido;
    }
    // Runs over 94 forms: 40 real, 4 altered and 50 random. For bad input the test asks only that
    // both sides agree.
    for (const QString &forma : formas) EXPECT_EQ(decriptografa(forma), chama(DLL_Decriptografa, forma));
}

}  // namespace
}  // namespace qxs::common
