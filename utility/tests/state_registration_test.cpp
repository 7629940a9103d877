// State registrations through a stand-in of the outside library built by the test tree, and zones; each row
// through the C++ routine and through the export of libFerrix01.so.
#include "utility/state_registration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>

#include "ferrix01_call.h"
#include "ferrix01_documents.h"
#include "routine_error_class.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;
using teste::classeDaRotina;

// The machine setting that names the outside library, for the life of the object.
class BibliotecaConfigurada {
public:
    explicit BibliotecaConfigurada(const QString &arquivo) {
        // The setting is written before each call that should see it, and the block that holds the
        // object ends where the setting should stop applying.
        settings::Registry(settings::Hive::Machine).writeString(kChaveInscricao, kValorInscricao, arquivo);
    }
    ~BibliotecaConfigurada() {
        settings::Registry(settings::Hive::Machine).deleteValue(kChaveInscricao, kValorInscricao);
    }
};

// The process's own memory map lists the files of loaded libraries, so this tells whether a
// library is still loaded after a call.
bool mapeada(const char *arquivo) {
    QFile mapas("/proc/self/maps");
    EXPECT_TRUE(mapas.open(QIODevice::ReadOnly));
    return mapas.readAll().contains(QByteArray(arquivo));
}

// One question asked both ways: valida and mensagem come from the export, and the two error
// classes are kept apart so that a test can compare them.
struct Resposta {
    bool valida;
    std::int32_t erroRotina;
    std::int32_t erroExportacao;
    QString mensagem;
};

Resposta pergunta(const QString &primeiro, const QString &segundo) {
    Resposta r{};
    // Stays false when the routine throws, so the comparison below also requires the export to
    // answer false on an error.
    bool pelaRotina = false;
    r.erroRotina = classeDaRotina([&] { pelaRotina = inscEstValida(primeiro, segundo); });
    const Arg a(primeiro), b(segundo);
    r.valida = DLL_InscEstValida(&a, &b);
    FxTexto mensagem{nullptr, 0};
    // Read straight after the export, before another call can replace the error it left.
    r.erroExportacao = FX_UltimoErro(&mensagem);
    // The text is taken by its length and copied into the QString, which must happen before the
    // library's buffer is released.
    r.mensagem = QString(reinterpret_cast<const QChar *>(mensagem.dados), mensagem.tamanho);
    FX_LiberaTexto(&mensagem);
    EXPECT_EQ(pelaRotina, r.valida);
    return r;
}

TEST(StateRegistration, TheOutsideLibraryAnswers) {
    testing::TempDir pasta;
    const QString registro = pasta.file("recebido.bin");
    setenv("QXS_INSCRICAO_REGISTRO", registro.toLocal8Bit().constData(), 1);
    const BibliotecaConfigurada configurada(QStringLiteral(QXS_INSCRICAO_FIXTURE));
    struct Caso {
        QString primeiro;
        bool valida;
    };
    for (const Caso &caso : {Caso{"SP", true}, Caso{"RJ", false}, Caso{"MG", false}}) {
        SCOPED_TRACE(caso.primeiro.toStdString());
        const Resposta r = pergunta(caso.primeiro, "110042490114");
        EXPECT_EQ(r.erroRotina, FX_SEM_ERRO);
        EXPECT_EQ(r.erroExportacao, FX_SEM_ERRO);
        EXPECT_EQ(r.valida, caso.valida);
        // The library must be unloaded again after each question, not kept for the next one.
        EXPECT_FALSE(mapeada(QXS_INSCRICAO_FIXTURE));
    }

    // «Pará» arrives as its code page 1252 bytes.
    pergunta(QString::fromUtf16(u"Pará"), QString::fromUtf16(u"ç€"));
    QFile recebido(registro);
    ASSERT_TRUE(recebido.open(QIODevice::ReadOnly));
    // The two texts are separated by a line feed. The euro sign is what tells code page 1252 from
    // Latin-1: it is byte 0x80 in the first and absent from the second. The earlier questions left
    // no trace, so the file holds the last call alone.
    EXPECT_EQ(recebido.readAll(), QByteArray("Par\xe1\n\xe7\x80"));
    EXPECT_FALSE(mapeada(QXS_INSCRICAO_FIXTURE));

    // A zero-terminated text cannot carry U+0000.
    const Resposta nulo = pergunta(QString("S") + QChar(0) + "P", "1");
    // The text must be refused as a bad argument instead of reaching the library cut down to "S".
    EXPECT_EQ(nulo.erroRotina, FX_ERRO_ARGUMENTO);
    EXPECT_EQ(nulo.erroExportacao, FX_ERRO_ARGUMENTO);
    // The variable belongs to the process and would otherwise stay set for the tests that follow.
    unsetenv("QXS_INSCRICAO_REGISTRO");
}

// The failures share one error class, so only the message tells a library that did not load from
// one that loaded but has no entry point.
TEST(StateRegistration, ALibraryThatCannotBeLoadedOrLacksTheEntryPoint) {
    testing::TempDir pasta;
    {
        const BibliotecaConfigurada configurada(pasta.file("nao-existe.so"));
        const Resposta r = pergunta("SP", "1");
        EXPECT_EQ(r.erroRotina, FX_ERRO_OUTRO);
        EXPECT_EQ(r.erroExportacao, FX_ERRO_OUTRO);
        EXPECT_EQ(r.mensagem, QString::fromUtf16(u"Dll não carregada"));
        EXPECT_FALSE(r.valida);
    }
    {
        const BibliotecaConfigurada configurada(QStringLiteral(QXS_INSCRICAO_SEM_ENTRADA));
        const Resposta r = pergunta("SP", "1");
        EXPECT_EQ(r.erroExportacao, FX_ERRO_OUTRO);
        EXPECT_TRUE(r.mensagem.contains("ConsisteInscricaoEstadual"));
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral(QXS_INSCRICAO_SEM_ENTRADA)));
        // A library that loads but lacks the entry point must still be unloaded on the error path.
        EXPECT_FALSE(mapeada(QXS_INSCRICAO_SEM_ENTRADA));
    }
    // Without the setting the library's Linux name is looked up by the normal search; none is installed.
    const Resposta r = pergunta("SP", "1");
    // Both objects above are gone by now and their setting with them, so this question runs
    // without one.
    EXPECT_EQ(r.erroExportacao, FX_ERRO_OUTRO);
    EXPECT_EQ(r.mensagem, QString::fromUtf16(u"Dll não carregada"));
}

TEST(StateRegistration, Zones) {
    struct Caso {
        QString zona;
        QString esperado;
    };
    // The rows accept one or two characters from capital letters and digits. Lower case,
    // punctuation, a trailing blank, a third character and an accented letter give an empty text,
    // which is an answer and not an error: the error class stays FX_SEM_ERRO.
    const Caso casos[] = {{"SP", "SP"}, {"A1", "A1"}, {"7", "7"},
                          {"", ""},     {"sp", ""},   {"A-", ""},
                          {"ABC", ""},  {"S ", ""},   {QString::fromUtf16(u"É"), ""}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.zona.toStdString());
        EXPECT_EQ(validaZona(caso.zona), caso.esperado);
        const Arg zona(caso.zona);
        const auto chamada = chamaTexto([&](FxTexto *r) { DLL_ValidaZona(r, &zona); });
        EXPECT_EQ(chamada.valor, caso.esperado);
        EXPECT_EQ(chamada.erro, FX_SEM_ERRO);
    }
}

}  // namespace
}  // namespace qxs::utility
