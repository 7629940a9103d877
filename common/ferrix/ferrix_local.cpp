/*
 * Reads the stored database password without calling the library. leSenhaArmazenada takes the
 * first line of the file, strips its line ending, decodes it and passes it to decriptografa, which
 * hands the work to the utility scramblers.
 */
#include "common/ferrix_local.h"

#include <sys/stat.h>

#include <QFile>
#include <QLoggingCategory>
#include <stdexcept>

#include "rtl/codepage.h"
#include "rtl/text.h"
#include "utility/scramblers.h"

namespace qxs::common {

namespace {

Q_LOGGING_CATEGORY(lcSenhaBanco, "qxs.senhabd")

// A scrambled form is 255 characters; a first line far longer is not read whole.
constexpr qint64 kMaximoPrimeiraLinha = 64 * 1024;

}  // namespace

QString decriptografa(const QString &embaralhado) {
    return utility::decriptografa(embaralhado);
}

std::optional<QString> leSenhaArmazenada(const QString &arquivo) {
    // Tested before the open so that a missing file gives nullopt, while one that cannot be opened
    // raises an error.
    if (!QFile::exists(arquivo)) return std::nullopt;
    QFile leitura(arquivo);
    if (!leitura.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, leitura.errorString()).toStdString());
    }
    struct stat estado {};
    // Mode 0644 warns and 0640 does not. A failing stat only skips the warning; reading goes on
    // either way.
    if (::stat(QFile::encodeName(arquivo).constData(), &estado) == 0 && (estado.st_mode & S_IROTH) != 0) {
        qCWarning(lcSenhaBanco).noquote()
            << QStringLiteral("%1 pode ser lido por outros usuários; deixe-o com modo 0600").arg(arquivo);
    }
    QByteArray linha = leitura.readLine(kMaximoPrimeiraLinha);
    // LF goes before CR, since "abc\r\n" ends in CR only once its LF is gone. A leftover character
    // would spoil the 255-character length the unscrambler needs.
    if (linha.endsWith('\n')) linha.chop(1);
    if (linha.endsWith('\r')) linha.chop(1);
    return decriptografa(rtl::fromCodePage(linha, rtl::kCodePageWindowsLatin1));
}

int numStrLocal(const QString &texto, QChar caractere) {
    return rtl::countChar(texto, caractere);
}

}  // namespace qxs::common
