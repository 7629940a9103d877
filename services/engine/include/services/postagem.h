#pragma once

// The sender's posts over platform/http: a text sent as UTF-8 with "Content-Type: text/xml; charset=utf-8",
// redirects not followed, certificates always checked (the system's store and an optional CA file), and
// the answer's bytes read as text.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>

namespace qxs::services {

struct OpcoesPostagem {
    std::chrono::milliseconds conexao{5000};         // connect time-out of every post
    std::chrono::milliseconds respostaEnvio{45000};  // the whole answer of a document's post
    std::chrono::milliseconds respostaTeste{15000};  // the whole answer of an endpoint test or probe
    QString arquivoCA;                               // trusted certificates (PEM) besides the system's
};

// The values of the machine key client::kChaveQxS: "TempoRespostaEnvio" and "TempoRespostaTeste"
// (milliseconds) and "ArquivoCA"; a missing or unreadable value keeps its default.
OpcoesPostagem LeOpcoesPostagem();
// A whole-number value of the machine key client::kChaveQxS; a missing, unreadable or malformed value gives
// the default.
qint32 LeInteiroQxS(const char *nome, qint32 padrao);

// Posts the text and gives the answer's text. A transport failure or a status outside 2xx raises
// http::HttpError (its text never holds a password of the address).
QString PostaTexto(const QString &endereco, const QString &texto, std::chrono::milliseconds conexao,
                   std::chrono::milliseconds resposta, const QString &arquivoCA);

// The plain AliveTest posted to base + "/BusinessPartnerData" with the probes' time-outs: the answer's text.
// A transport failure or a status outside 2xx raises http::HttpError.
QString RespostaAliveTest(const QString &enderecoBase, const OpcoesPostagem &opcoes);

// The collector's alive probe (RespostaAliveTest); true when the answer holds the collector's vendor text,
// with the version read from it ("0.0.0.0" unless one is read).
bool ServicoAtivo(const QString &enderecoBase, QString &versao, const OpcoesPostagem &opcoes);

// An answer's text: decoded by the charset of its content type, else by the encoding its XML declaration
// names, else as UTF-8 when the bytes are valid UTF-8, else as Windows-1252; a byte-order mark is dropped.
// A charset that cannot be used falls through to the next rule.
QString DecodificaResposta(const QByteArray &corpo, const QByteArray &tipoConteudo);

}  // namespace qxs::services
