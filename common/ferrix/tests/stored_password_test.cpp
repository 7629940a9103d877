/*
 * Checks leSenhaArmazenada against real files in a temporary folder. The fixture scrambles a known
 * password, writes that form under kArquivoSenhaBanco with chosen permissions and expects the
 * plain password back. Where a warning matters, a recorder takes over Qt's message handler for the
 * length of a scope.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

#include "common/ferrix_local.h"
#include "testsupport/temp_dir.h"
#include "utility/scramblers.h"

namespace qxs::common {
namespace {

// The warnings logged while the object lives.
class AvisosGravados {
public:
    // The list outlives each recorder, so it is cleared here; otherwise the second scope of a test
    // would count earlier warnings.
    AvisosGravados() {
        gravados().clear();
        anterior_ =
            qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &texto) {
                if (tipo == QtWarningMsg) gravados() << texto;
            });
    }
    ~AvisosGravados() { qInstallMessageHandler(anterior_); }
    // Static because the handler is a plain function pointer: its lambda can capture nothing, not
    // even this object.
    static QStringList &gravados() {
        static QStringList lista;
        return lista;
    }

private:
    QtMessageHandler anterior_ = nullptr;
};

class SenhaArmazenada : public ::testing::Test {
protected:
    testing::TempDir pasta;
    const QString senha = "Segr3d0!";
    // Built from senha, so it must stay declared after it.
    const QString forma = utility::criptografa(senha);

    QString escreve(const QByteArray &conteudo,
                    QFile::Permissions permissoes = QFile::ReadOwner | QFile::WriteOwner) {
        // Permissions are set explicitly after writing, so the umask does not decide whether a
        // warning is due; the default is 0600.
        const QString arquivo = pasta.write(kArquivoSenhaBanco, conteudo);
        QFile::setPermissions(arquivo, permissoes);
        return arquivo;
    }
};

TEST_F(SenhaArmazenada, FirstLineInEveryLineEnding) {
    const QByteArray linha = forma.toLatin1();
    const QByteArray conteudos[] = {linha + "\r\n" + "segunda linha\r\n", linha + "\n" + "segunda\n", linha,
                                    linha + "\r\n", linha + "\r"};
    for (const QByteArray &conteudo : conteudos) {
        const std::optional<QString> lida = leSenhaArmazenada(escreve(conteudo));
        ASSERT_TRUE(lida.has_value());
        EXPECT_EQ(*lida, senha) << conteudo.toStdString();
    }
}

TEST_F(SenhaArmazenada, MissingFileEmptyFileAndALineNotInTheForm) {
    EXPECT_EQ(leSenhaArmazenada(pasta.file(kArquivoSenhaBanco)), std::nullopt);
    // An engaged optional holding an empty text: nullopt would not equal QString(), so this
    // differs from the missing file above.
    EXPECT_EQ(leSenhaArmazenada(escreve("")), QString());
    EXPECT_EQ(leSenhaArmazenada(escreve("texto simples\r\n")), QString());
}

TEST_F(SenhaArmazenada, AFileThatCannotBeReadIsAnError) {
    // A folder under the file's name exists but cannot be read as a file, even when the tests run
    // as root, whom permission bits would not stop.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(kArquivoSenhaBanco));
    EXPECT_THROW(leSenhaArmazenada(pasta.file(kArquivoSenhaBanco)), std::runtime_error);
}

TEST_F(SenhaArmazenada, WarnsWhenOthersMayReadItButNeverShowsThePassword) {
    {
        AvisosGravados avisos;
        const QString arquivo = escreve(forma.toLatin1() + "\r\n");
        EXPECT_EQ(leSenhaArmazenada(arquivo), senha);
        EXPECT_TRUE(AvisosGravados::gravados().isEmpty())
            << AvisosGravados::gravados().join('|').toStdString();
    }
    {
        AvisosGravados avisos;
        // Mode 0644: group and others may read.
        const QString arquivo = escreve(forma.toLatin1() + "\r\n", QFile::ReadOwner | QFile::WriteOwner |
                                                                       QFile::ReadGroup | QFile::ReadOther);
        EXPECT_EQ(leSenhaArmazenada(arquivo), senha);  // warned, still read
        // ASSERT rather than EXPECT, because front() below needs a non-empty list.
        ASSERT_EQ(AvisosGravados::gravados().size(), 1);
        const QString aviso = AvisosGravados::gravados().front();
        EXPECT_TRUE(aviso.contains(arquivo)) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains("0600")) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(senha));
        // The scrambled form must stay out of the log too, since leSenhaArmazenada turns it back
        // into the password.
        EXPECT_FALSE(aviso.contains(forma));
    }
}

}  // namespace
}  // namespace qxs::common
