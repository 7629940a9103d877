#include "escutor/atualizacoes.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "files/posix_file.h"
#include "rtl/text.h"

namespace qxs::escutor {

namespace {

constexpr int kTamanhoLista = 4000;

QStringList DivideLista(const QString &linha) {
    const qsizetype igual = linha.indexOf(u'=');
    QStringList entradas;
    if (igual < 0) return entradas;
    for (const QString &entrada : linha.mid(igual + 1, kTamanhoLista).split(u','))
        if (!rtl::trim(entrada).isEmpty()) entradas.append(rtl::trim(entrada));
    return entradas;
}

}  // namespace

ListaAtualizacao LeListaAtualizacao(const QString &caminho) {
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw ErroListaAusente(
            (QStringLiteral("Erro ao abrir o arquivo [") + caminho + QStringLiteral("].")).toStdString());
    ListaAtualizacao lista;
    for (const QByteArray &bruta : arquivo.readAll().split('\n')) {
        const QString linha = QString::fromLatin1(bruta).trimmed();
        if (linha.startsWith(QLatin1String("//"))) continue;
        if (linha.contains(QLatin1String("[APLICACAO]")))
            lista.aplicacao = DivideLista(linha);
        else if (linha.contains(QLatin1String("[WEB]")))
            lista.web = DivideLista(linha);
    }
    return lista;
}

QDateTime DataArquivo(const QString &caminho) {
    const QFileInfo info(caminho);
    return info.exists() ? info.lastModified() : QDateTime();
}

bool MaisNovo(const QString &origem, const QString &destino) {
    const QDateTime nova = DataArquivo(origem);
    const QDateTime instalada = DataArquivo(destino);
    return nova.isValid() && (!instalada.isValid() || nova > instalada);
}

bool SoDoServico(const QString &caminho) {
    return files::writableOnlyByTrustedAccounts(caminho);
}

}  // namespace qxs::escutor
