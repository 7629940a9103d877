/*
 * Posts XML text over HTTP and decodes the reply, with timeouts and the CA file read from the
 * machine registry hive. Registry errors never reach the caller; the defaults stand in for them.
 * LeOpcoesPostagem gathers the settings, which the caller then hands to PostaTexto piece by piece.
 */
#include "services/postagem.h"

#include <optional>

#include "client/parametros_conexao.h"
#include "http/http.h"
#include "http/text_encoding.h"
#include "rtl/codepage.h"
#include "settings/registry.h"

namespace qxs::services {

namespace {

// Zero and negative settings count as not set: a stored 0 gives padrao, while 5000 gives 5000 ms.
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
    // The value already in opcoes serves as the default, so the struct's own initial timeouts hold
    // when nothing usable is stored.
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
    // The body must be UTF-8 bytes because the header above declares that charset.
    pedido.body = texto.toUtf8();
    pedido.connectTimeout = conexao;
    pedido.timeout = resposta;
    pedido.caFile = arquivoCA;
    const http::Response r = http::sendExpectingSuccess(pedido);
    return DecodificaResposta(r.body, r.contentType);
}

QString DecodificaResposta(const QByteArray &corpo, const QByteArray &tipoConteudo) {
    QByteArray bytes = corpo;
    // The byte order mark goes first, so that it neither hides the encoding declaration at the
    // start nor ends up in the text.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // The HTTP header has priority, then the encoding declared in the body, then UTF-8; the first
    // one that yields text wins.
    for (const QByteArray &nome :
         {http::charsetOf(tipoConteudo), http::declaredEncoding(bytes), QByteArray("UTF-8")})
        if (const std::optional<QString> texto = http::decodeText(bytes, nome)) return *texto;
    // Last resort when none of the three could decode the bytes, so the caller still gets text
    // instead of an error.
    return rtl::fromCodePage(bytes, rtl::kCodePageWindowsLatin1);
}

}  // namespace qxs::services
