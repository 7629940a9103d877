#include "collector/request_capture.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "collector/module_profile.h"
#include "collector/request_text.h"
#include "files/posix_file.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"

namespace qxs::collector {

namespace {

const QByteArray kExtensao = ".xml";

// The mask "{service}*.xml" without the case of a-z (the service names are ASCII).
bool daCaptura(const char *nome, const QByteArray &servico) {
    const std::size_t tamanho = std::strlen(nome);
    const auto prefixo = std::size_t(servico.size());
    return tamanho >= prefixo + 4 && ::strncasecmp(nome, servico.constData(), prefixo) == 0 &&
           ::strcasecmp(nome + tamanho - 4, kExtensao.constData()) == 0;
}

// Last-write time in milliseconds (the precision of the purge's key); -1 when the entry is gone.
qint64 escritaEm(int pasta, const char *nome) {
    struct stat st {};
    if (::fstatat(pasta, nome, &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

}  // namespace

CapturaPedidos::CapturaPedidos(const QString &moduleFolder)
    : pasta_(QFile::encodeName(moduleFolder + QLatin1Char('/') + kPastaCaptura)) {}

qsizetype CapturaPedidos::apagaAntigos(const QByteArray &servico, qsizetype maximo, const QByteArray &poupado) {
    const files::FileDescriptor pasta(::open(pasta_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!pasta.valid()) return 0;
    DIR *listagem = ::fdopendir(::dup(pasta.get()));
    if (!listagem) return 0;
    std::vector<QByteArray> nomes;
    while (const dirent *entrada = ::readdir(listagem))
        if (daCaptura(entrada->d_name, servico)) nomes.emplace_back(entrada->d_name);
    ::closedir(listagem);
    const auto encontrados = qsizetype(nomes.size());
    if (encontrados <= maximo) return encontrados;

    // The times of the names seen before are kept; the names gone are forgotten.
    QHash<QByteArray, qint64> vistos;
    for (const QByteArray &nome : nomes) {
        const auto anterior = escritaEm_.constFind(nome);
        vistos.insert(nome, anterior != escritaEm_.cend() ? *anterior : escritaEm(pasta.get(), nome.constData()));
    }
    escritaEm_ = std::move(vistos);
    std::vector<std::pair<qint64, QByteArray>> ordem;
    for (auto i = escritaEm_.cbegin(); i != escritaEm_.cend(); ++i)
        if (i.value() >= 0 && i.key() != poupado) ordem.emplace_back(i.value(), i.key());
    std::sort(ordem.begin(), ordem.end());

    qsizetype faltam = encontrados - maximo;
    for (std::size_t i = 0; faltam > 0 && i < ordem.size(); ++i) {
        const QByteArray nome = ordem[i].second;
        // A file written again since its time was read is no longer among the oldest.
        const qint64 agora = escritaEm(pasta.get(), nome.constData());
        if (agora != ordem[i].first) {
            escritaEm_.insert(nome, agora);
            if (agora < 0) continue;  // deleted by another process: the next oldest goes instead
            const auto depois = std::upper_bound(ordem.begin() + qsizetype(i) + 1, ordem.end(),
                                                 std::pair<qint64, QByteArray>(agora, nome));
            ordem.insert(depois, {agora, nome});
            continue;
        }
        if (::unlinkat(pasta.get(), nome.constData(), 0) == 0 || errno != ENOENT) {
            // Deleted, or a deletion that fails (a folder, no access): skipped, and counted as the purge does.
            escritaEm_.remove(nome);
            --faltam;
        } else {
            escritaEm_.remove(nome);  // deleted by another process in between
        }
    }
    return encontrados;
}

void CapturaPedidos::grava(const QString &servico, const QByteArray &body) {
    const QByteArray nomeServico = QFile::encodeName(servico);
    const qsizetype antes = apagaAntigos(nomeServico, kMaximoCapturas);
    const QByteArray nome =
        nomeServico + QFile::encodeName(rtl::formatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), rtl::now())) +
        kExtensao;
    const QByteArray caminho = pasta_ + '/' + nome;
    int fd = ::open(caminho.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT && QDir().mkpath(QFile::decodeName(pasta_)))
        fd = ::open(caminho.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const files::FileDescriptor arquivo(fd);
    if (!arquivo.valid()) return;
    files::writeAll(arquivo.get(), mascaraToken(body));
    // Below the bound no file was deleted: requests of other processes may have added theirs meanwhile.
    if (antes <= kMaximoCapturas) apagaAntigos(nomeServico, kMaximoCapturas + 1, nome);
}

}  // namespace qxs::collector
