#include "services/postagem.h"

#include <iconv.h>

#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

#include "client/parametros_conexao.h"
#include "http/http.h"
#include "rtl/codepage.h"
#include "settings/registry.h"

namespace qxs::services {

namespace {

std::optional<QString> converte(const QByteArray &bytes, const QByteArray &charset) {
    const QByteArray nome = charset.trimmed().toUpper();
    if (nome.isEmpty()) return std::nullopt;
    if (nome == "UTF-8" || nome == "UTF8") {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8.decode(bytes);
        if (utf8.hasError()) return std::nullopt;
        return texto;
    }
    iconv_t cd = iconv_open("UTF-8", nome.constData());
    if (cd == iconv_t(-1)) return std::nullopt;
    QByteArray entrada = bytes;
    QByteArray saida(bytes.size() * 4 + 16, Qt::Uninitialized);
    char *in = entrada.data();
    size_t inLeft = size_t(entrada.size());
    char *out = saida.data();
    size_t outLeft = size_t(saida.size());
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1)) return std::nullopt;
    saida.truncate(saida.size() - qsizetype(outLeft));
    return QString::fromUtf8(saida);
}

QByteArray charsetDoTipo(const QByteArray &tipoConteudo) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(tipoConteudo)).captured(1).toLatin1();
}

QByteArray encodingDaDeclaracao(const QByteArray &corpo) {
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    return declaracao.match(QString::fromLatin1(corpo.left(200))).captured(1).toLatin1();
}

std::chrono::milliseconds tempo(const char *nome, std::chrono::milliseconds padrao) {
    const qint32 valor = LeInteiroQxS(nome, qint32(padrao.count()));
    return valor > 0 ? std::chrono::milliseconds(valor) : padrao;
}

}  // namespace

qint32 LeInteiroQxS(const char *nome, qint32 padrao) {
    try {
        return settings::Registry(settings::Hive::Machine)
            .readInteger(QLatin1String(client::kChaveQxS), QLatin1String(nome), padrao);
    } catch (const std::exception &) {
        return padrao;
    }
}

OpcoesPostagem LeOpcoesPostagem() {
    OpcoesPostagem opcoes;
    opcoes.respostaEnvio = tempo("TempoRespostaEnvio", opcoes.respostaEnvio);
    opcoes.respostaTeste = tempo("TempoRespostaTeste", opcoes.respostaTeste);
    try {
        opcoes.arquivoCA =
            settings::Registry(settings::Hive::Machine)
                .readString(QLatin1String(client::kChaveQxS), QStringLiteral("ArquivoCA"), QString());
    } catch (const std::exception &) {
    }
    return opcoes;
}

QString PostaTexto(const QString &endereco, const QString &texto, std::chrono::milliseconds conexao,
                   std::chrono::milliseconds resposta, const QString &arquivoCA) {
    http::Request pedido;
    pedido.url = endereco;
    pedido.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    pedido.body = texto.toUtf8();
    pedido.connectTimeout = conexao;
    pedido.timeout = resposta;
    pedido.caFile = arquivoCA;
    const http::Response r = http::sendExpectingSuccess(pedido);
    return DecodificaResposta(r.body, r.contentType);
}

QString DecodificaResposta(const QByteArray &corpo, const QByteArray &tipoConteudo) {
    QByteArray bytes = corpo;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    for (const QByteArray &nome : {charsetDoTipo(tipoConteudo), encodingDaDeclaracao(bytes)})
        if (const std::optional<QString> texto = converte(bytes, nome)) return *texto;
    if (const std::optional<QString> texto = converte(bytes, "UTF-8")) return *texto;
    return rtl::fromCodePage(bytes, rtl::kCodePageWindowsLatin1);
}

}  // namespace qxs::services
