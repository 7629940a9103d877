/*
 * Loads the server's settings from text files and works out the paths and ports that follow from
 * them. AbreArqIni comes first, since it decides the folder in which AbreArqDat looks for the
 * connection file. AbreArqDat feeds that file line by line to AtribuiVariavel, which fills the
 * fields, and then tries the stored database password in the update folder named there. Folders
 * written the Windows way are mapped to local paths.
 */
#include "server/server_config.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <stdexcept>

#include "common/ferrix_local.h"
#include "files/drive_path.h"
#include "rtl/convert.h"
#include "rtl/errors.h"

namespace qxs::server {

namespace {

// The files are small text files; anything far larger is not one of them.
constexpr qint64 kMaximoArquivo = 4 * 1024 * 1024;

QString cut(const QString &valor, int largura) {
    return valor.left(largura);
}

// The text after the first "=" of the line.
QString aposIgual(const QString &linha) {
    const qsizetype igual = linha.indexOf(u'=');
    return igual < 0 ? QString() : linha.mid(igual + 1);
}

QByteArray leArquivo(const QString &caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("Não consegui ler o arquivo [%1]: %2")
                                     .arg(caminho, arquivo.errorString())
                                     .toStdString());
    }
    return arquivo.read(kMaximoArquivo);
}

// Files made on Windows are ANSI: UTF-8 when the bytes are valid UTF-8, Latin-1 otherwise.
QString textoDoArquivo(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end count as an error, so such bytes also fall
    // back to Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) texto = QString::fromLatin1(bytes);
    // A byte order mark left in place would become part of the first line, which AbreArqIni uses
    // as a folder.
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    return texto;
}

QStringList linhasDoTexto(const QString &texto) {
    QStringList linhas = texto.split(u'\n');
    for (QString &linha : linhas)
        if (linha.endsWith(u'\r')) linha.chop(1);
    return linhas;
}

// A folder written the Windows way (a drive letter or backslashes) lies under the drive root; a folder
// of this machine is used as given.
QString caminhoLocal(const QString &caminho) {
    const bool windows =
        caminho.contains(u'\\') || (caminho.size() >= 2 && caminho[1] == u':' && caminho[0].isLetter());
    return windows ? files::drivePath(caminho) : caminho;
}

QString juntaPasta(const QString &pasta, const QString &nome) {
    if (pasta.isEmpty()) return nome;
    return QDir(pasta).filePath(nome);
}

}  // namespace

ConfiguracaoServidor::ConfiguracaoServidor(QString pastaPrograma, QString senhaPadraoBanco)
    : sPbDirLog(QString::fromLatin1(kPastaLogPadrao)),
      SenhadoBanco(std::move(senhaPadraoBanco)),
      pastaPrograma_(std::move(pastaPrograma)) {}

// Without the file the program folder is kept, and the result is true either way. If the file
// exists its first line is the folder; an empty line makes arquivoConexao return a bare file name.
bool ConfiguracaoServidor::AbreArqIni() {
    sPvLocalServidor = pastaPrograma_;
    const QString ini = QDir(pastaPrograma_).filePath(QString::fromLatin1(kArquivoIni));
    if (QFile::exists(ini)) {
        const QStringList linhas = linhasDoTexto(textoDoArquivo(leArquivo(ini)));
        sPvLocalServidor = caminhoLocal(linhas.value(0));
    }
    return true;
}

QString ConfiguracaoServidor::arquivoConexao() const {
    return juntaPasta(sPvLocalServidor, QString::fromLatin1(kArquivoConexao));
}

QString ConfiguracaoServidor::arquivoSenha() const {
    if (DirAtualizacao.isEmpty()) return {};
    QString pasta = DirAtualizacao;
    if (!pasta.endsWith(u'\\') && !pasta.endsWith(u'/')) pasta += u'/';
    return caminhoLocal(pasta + QString::fromLatin1(common::kArquivoSenhaBanco));
}

QString ConfiguracaoServidor::arquivoLog() const {
    return juntaPasta(caminhoLocal(sPbDirLog), QString::fromLatin1(kArquivoLog));
}

bool ConfiguracaoServidor::AbreArqDat() {
    const QString caminho = arquivoConexao();
    bool lido = false;
    if (QFile::exists(caminho)) {
        const QStringList linhas = linhasDoTexto(textoDoArquivo(leArquivo(caminho)));
        // These go back to their defaults before the lines are read, so a setting removed from the
        // file does not keep its old value.
        DataBase.clear();
        sPbPorta = QStringLiteral("233");
        sPbUsuarioOracle = QStringLiteral("VESK");
        sPbPortaVer = QStringLiteral("0");
        for (const QString &linha : linhas) AtribuiVariavel(linha);
        lido = true;
    } else {
        mensagemErro_ = QStringLiteral("[Erro 2001] Não consegui abrir o arquivo [%1].").arg(caminho);
    }
    const QString senha = arquivoSenha();
    if (!senha.isEmpty()) {
        // Tried even when the connection file is missing. SenhadoBanco changes only if a stored
        // password is obtained; otherwise it keeps its present value.
        if (const auto decodificada = common::leSenhaArmazenada(senha)) SenhadoBanco = *decodificada;
    }
    return lido;
}

// Tags are looked for anywhere in the line, and a later line with the same tag wins. Values start
// after the first "=" and are cut to a fixed length, such as 20 characters for [BANCODADOS] and
// 500 for [URL_PUBLICA].
void ConfiguracaoServidor::AtribuiVariavel(const QString &PVar) {
    if (PVar.startsWith(QLatin1String("//"))) return;
    const QString valor = aposIgual(PVar);
    if (PVar.contains(QLatin1String("[BANCODADOS]"))) BancoDados = cut(valor, 20);
    if (PVar.contains(QLatin1String("[DATABASE]"))) DataBase = cut(valor, 100);
    if (PVar.contains(QLatin1String("[PORTA]=VORTELINK:"))) {
        // The port is the text after the first colon, so a line ending in ":233" gives "233".
        sPbPorta = PVar.mid(PVar.indexOf(u':') + 1).trimmed();
    }
    if (PVar.contains(QLatin1String("[REDIRECIONADOR]"))) Redirecionador = cut(valor, 100);
    if (PVar.contains(QLatin1String("[LOGINPADRAO]"))) sPvLoginPadrao = cut(valor, 100);
    if (PVar.contains(QLatin1String("[SENHAPADRAO]"))) sPvSenhaPadrao = cut(valor, 100);
    if (PVar.contains(QLatin1String("[DIRATUALIZACAO]"))) DirAtualizacao = cut(valor, 100);
    if (PVar.contains(QLatin1String("[DIRLOG]"))) sPbDirLog = cut(valor, 100);
    if (PVar.contains(QLatin1String("[USUARIO_ORACLE]"))) sPbUsuarioOracle = cut(valor, 100).trimmed();
    if (PVar.contains(QLatin1String("[URL_PUBLICA]"))) sPbURLPublica = cut(valor, 500);
    if (PVar.contains(QLatin1String("[PORTA_VERIFICADOR]"))) sPbPortaVer = cut(valor, 100);
}

// Text that is not a number gives 211 here, while portaDoVerificador throws std::invalid_argument
// for the same input.
int portaDoTransporte(const QString &sPbPorta) {
    return rtl::strToIntDef(sPbPorta, 211);
}

int portaDoVerificador(const QString &sPbPortaVer) {
    int porta = 0;
    if (!rtl::tryStrToInt(sPbPortaVer, porta)) {
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid integer value").arg(sPbPortaVer).toStdString());
    }
    return porta;
}

}  // namespace qxs::server
