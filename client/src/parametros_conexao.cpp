/*
 * Reads the client's connection settings from text files in a given folder and from the machine
 * registry, and writes the remote user and password pair back to the registry. Both file readers
 * follow one path: find the file whatever the case of its name, split it into lines, skip comments
 * and pick values out by bracketed key. No function here keeps state between calls.
 */
#include "client/parametros_conexao.h"

#include <QFile>
#include <QStringList>
#include <stdexcept>

#include "files/case_lookup.h"
#include "server/client_pair_file.h"
#include "server/server_secrets.h"
#include "settings/registry.h"

namespace qxs::client {

namespace {

// The lines of a text file, without their line ends. Throws when the file cannot be read.
QStringList linhasDoArquivo(const QString &caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + caminho.toStdString() + ": " +
                                 arquivo.errorString().toStdString());
    QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(u'\n');
    // The file is not opened in text mode, so a Windows line end leaves a carriage return that
    // would become part of the value.
    for (QString &linha : linhas)
        if (linha.endsWith(u'\r')) linha.chop(1);
    return linhas;
}

bool ehComentario(const QString &linha) {
    // The slashes must be the first two characters; an indented comment is still searched for
    // keys.
    return linha.startsWith(QStringLiteral("//"));
}

// The value of a key found in the line: the text after the line's first "=", cut to the width (-1: all).
std::optional<QString> valorDaChave(const QString &linha, const QString &chave, qsizetype largura = -1) {
    // No value means the key is not in the line, so the caller's field is left alone. A key
    // without "=" gives an empty string instead, which does overwrite the field.
    if (!linha.contains(chave)) return std::nullopt;
    const qsizetype igual = linha.indexOf(u'=');
    if (igual < 0) return QString();
    // Only the first "=" separates, so "[USUARIO]=a=b" gives "a=b".
    return linha.mid(igual + 1, largura);
}

// Readers and writer share this hive, which is how leParRegistro finds what gravaParRegistro
// stored.
settings::Registry maquina() {
    return settings::Registry(settings::Hive::Machine);
}

}  // namespace

QString localizaConexaoDat(const QString &pasta) {
    return files::findCaseInsensitive(pasta, QString::fromLatin1(kArquivoConexaoCliente));
}

// A missing file gives nullopt, but one that is found and cannot be read throws. Keys that do not
// appear leave their fields at the defaults, and when a key appears twice the later line wins.
std::optional<ArquivoConexao> leConexaoDat(const QString &pasta, LeituraLinhas leitura) {
    const QString caminho = localizaConexaoDat(pasta);
    if (caminho.isEmpty()) return std::nullopt;
    ArquivoConexao conexao;
    for (QString linha : linhasDoArquivo(caminho)) {
        // The whole line is raised, values included. The key search is case-sensitive, so without
        // this step a key in lower case is not found.
        if (leitura == LeituraLinhas::Maiusculas) linha = linha.toUpper();
        if (ehComentario(linha)) continue;
        if (auto v = valorDaChave(linha, QStringLiteral("[HOST]"), 20)) conexao.Host = *v;
        if (auto v = valorDaChave(linha, QStringLiteral("[BANCODADOS]"), 20)) conexao.BancoDados = *v;
        if (auto v = valorDaChave(linha, QStringLiteral("[DATABASE]"), 100)) {
            const qsizetype doisPontos = v->indexOf(u':');
            // "[DATABASE]=srv:211" gives DataBase "srv" and Porta "211". Without a colon the
            // position is -1, so the next line starts at 0 and the whole text becomes Porta.
            conexao.DataBase = doisPontos < 0 ? QString() : v->left(doisPontos);
            conexao.Porta = v->mid(doisPontos + 1, 100).trimmed();
        }
        if (auto v = valorDaChave(linha, QStringLiteral("[USUARIO]"), 200)) conexao.Usuario = *v;
        if (auto v = valorDaChave(linha, QStringLiteral("[SENHA]"), 200)) conexao.Senha = *v;
        if (auto v = valorDaChave(linha, QStringLiteral("[LOGINPADRAO]"), 100)) conexao.LoginPadrao = *v;
        if (auto v = valorDaChave(linha, QStringLiteral("[SENHAPADRAO]"), 100)) conexao.SenhaPadrao = *v;
        if (auto v = valorDaChave(linha, QStringLiteral("[EMPRESAPADRAO]"), 100)) conexao.EmpresaPadrao = *v;
        if (auto v = valorDaChave(linha, QStringLiteral("[REVENDAPADRAO]"), 100)) conexao.RevendaPadrao = *v;
    }
    return conexao;
}

ServidorRegistro leServidorRegistro() {
    const settings::Registry registro = maquina();
    const QString chave = QString::fromLatin1(kChaveQxS);
    return {registro.readString(chave, QString::fromLatin1(kValorServidor), kServidorPadrao),
            registro.readString(chave, QString::fromLatin1(kValorPorta), kPortaPadrao)};
}

ParRemoto leParArquivo(const QString &pasta) {
    ParRemoto par;
    const QString caminho =
        files::findCaseInsensitive(pasta, QString::fromLatin1(server::kArquivoParCliente));
    // A missing file is no error: the caller gets the pair with its default values.
    if (caminho.isEmpty()) return par;
    // The keys are the registry value names in brackets, so the file and the registry share the
    // same constants.
    const QString chaveUsuario = u'[' + QString::fromLatin1(server::kValorUsuarioRemoto) + u']';
    const QString chaveSenha = u'[' + QString::fromLatin1(server::kValorSenhaRemota) + u']';
    for (const QString &linha : linhasDoArquivo(caminho)) {
        if (ehComentario(linha)) continue;
        if (auto v = valorDaChave(linha, chaveUsuario)) par.usuario = *v;
        if (auto v = valorDaChave(linha, chaveSenha)) par.senha = *v;
    }
    return par;
}

ParRemoto leParRegistro() {
    const settings::Registry registro = maquina();
    const QString chave = QString::fromLatin1(kChaveQxS);
    ParRemoto par;
    // The pair's initial values are passed as fallbacks for entries that are absent.
    par.usuario = registro.readString(chave, QString::fromLatin1(server::kValorUsuarioRemoto), par.usuario);
    par.senha = registro.readString(chave, QString::fromLatin1(server::kValorSenhaRemota), par.senha);
    return par;
}

void gravaParRegistro(const ParRemoto &par) {
    settings::Registry registro = maquina();
    const QString chave = QString::fromLatin1(kChaveQxS);
    // Key and value names must stay the same as in leParRegistro, or the pair is written where it
    // is not read.
    registro.writeSecret(chave, QString::fromLatin1(server::kValorUsuarioRemoto), par.usuario,
                         settings::FileAccess::OwnerAndGroup);
    registro.writeSecret(chave, QString::fromLatin1(server::kValorSenhaRemota), par.senha,
                         settings::FileAccess::OwnerAndGroup);
}

}  // namespace qxs::client
