/*
 * Composes a plain-text email and delivers it by SMTP through libcurl. montaMensagem produces the
 * finished bytes, and executaSmtp either stops once connected or feeds those bytes to the server
 * through the read callback. emSegundoPlano moves this blocking exchange off the application's
 * thread. The envelope addresses come from the request and not from the message headers, so a
 * caller must give both the same sender and recipients.
 */
#include "smtp_envio.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QLocale>
#include <QThread>
#include <QUuid>
#include <memory>
#include <mutex>
#include <algorithm>
#include <cstring>

namespace qxs::monitor::detail {

namespace {

constexpr int kLarguraLinhaQP = 76;

// A line break inside a value would end its header or SMTP command early and turn the rest into a
// new line.
QString semQuebras(QString texto) {
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    return texto;
}

// Accepts printable characters from space to tilde. A tab or control character makes it false, and
// an empty text gives true.
bool ascii(const QString &texto) {
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// A display name as a quoted string, or as encoded words when it is not ASCII.
QByteArray nomeExibicao(const QString &nome) {
    if (ascii(nome)) {
        QString citado = nome;
        // Backslashes are doubled first; in the other order the ones added before quotes would be
        // doubled too. The name a"b becomes a\"b.
        citado.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + citado.toLatin1() + '"';
    }
    QByteArray saida;
    QString pedaco;
    const auto fecha = [&] {
        if (pedaco.isEmpty()) return;
        if (!saida.isEmpty()) saida += ' ';
        saida += "=?UTF-8?B?" + pedaco.toUtf8().toBase64() + "?=";
        pedaco.clear();
    };
    for (int i = 0; i < nome.size(); ++i) {
        QString caractere(nome.at(i));
        // Both halves of a surrogate pair stay together, since each encoded word must decode to
        // whole characters by itself.
        if (nome.at(i).isHighSurrogate() && i + 1 < nome.size()) caractere += nome.at(++i);
        // 45 bytes become 60 base64 characters, and the 12 of the prefix and suffix make 72,
        // within the limit of 75 for one encoded word.
        if ((pedaco + caractere).toUtf8().size() > 45) fecha();
        pedaco += caractere;
    }
    fecha();
    return saida;
}

QByteArray quotedPrintable(const QString &texto) {
    QString normal = texto;
    // CR LF is reduced first, so it counts as one line break and not as two.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray saida;
    const auto linhas = normal.split(QLatin1Char('\n'));
    for (int l = 0; l < linhas.size(); ++l) {
        const QByteArray bytes = linhas[l].toUtf8();
        QByteArray linha;
        for (int i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const bool ultimo = i + 1 == bytes.size();
            QByteArray pedaco;
            // A space or tab at the end of a line is written as =20 or =09, because mail transport
            // may strip it. The equals sign is escaped as =3D, since it introduces the escapes,
            // and é becomes =C3=A9.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo))
                pedaco = QByteArray(1, char(c));
            else
                pedaco = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // Leaves room for the "=" of a soft break, so a line holds at most 75 characters plus
            // that sign. An escape is not split: after 74 characters a three-character one would
            // reach 77, so it moves to the next line.
            if (linha.size() + pedaco.size() > kLarguraLinhaQP - 1) {
                saida += linha + "=\r\n";
                linha.clear();
            }
            linha += pedaco;
        }
        saida += linha;
        // Separates lines only; the last one gets its CR LF from the return, so even an empty body
        // ends with a line break.
        if (l + 1 < linhas.size()) saida += "\r\n";
    }
    return saida + "\r\n";
}

QByteArray dataRfc5322(const QDateTime &agora) {
    // The sign is split off before dividing, so -210 minutes gives -0330. Without that, both the
    // hours and the minutes would come out negative. The C locale keeps day and month names in
    // English, as mail headers require.
    const int deslocamento = agora.offsetFromUtc() / 60;
    const int absoluto = deslocamento < 0 ? -deslocamento : deslocamento;
    return QLocale::c().toString(agora, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + ' ' +
           (deslocamento < 0 ? '-' : '+') + QByteArray::number(absoluto / 60).rightJustified(2, '0') +
           QByteArray::number(absoluto % 60).rightJustified(2, '0');
}

// The reading position kept between calls of le. It does not own the bytes, which must live until
// the transfer ends.
struct Leitura {
    const QByteArray *dados;
    qsizetype posicao = 0;
};

// Called by libcurl until it returns 0, which marks the end. With 100 bytes left and room for 64,
// successive calls return 64, 36 and 0.
size_t le(char *destino, size_t tamanho, size_t quantos, void *usuario) {
    auto *leitura = static_cast<Leitura *>(usuario);
    const qsizetype resta = leitura->dados->size() - leitura->posicao;
    const auto n = qsizetype(std::min<size_t>(tamanho * quantos, size_t(resta)));
    std::memcpy(destino, leitura->dados->constData() + leitura->posicao, size_t(n));
    leitura->posicao += n;
    return size_t(n);
}

void iniciaCurl() {
    // Requests may run on different worker threads, and the global setup must happen once before
    // any of them uses libcurl.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

QByteArray montaMensagem(const QString &nomeOrigem, const QString &emailOrigem, const QStringList &destinos,
                         const QString &assunto, const QString &corpo) {
    const QString de = semQuebras(emailOrigem);
    const QString nome = semQuebras(nomeOrigem);
    QStringList para;
    for (const QString &destino : destinos) para << semQuebras(destino);
    const int arroba = de.lastIndexOf(QLatin1Char('@'));
    // The Message-ID needs a domain; a sender without an @, or with nothing after it, falls back
    // to localhost.
    const QString dominio = arroba >= 0 && arroba + 1 < de.size() ? de.mid(arroba + 1) : QStringLiteral("localhost");

    QByteArray m;
    m += "Date: " + dataRfc5322(QDateTime::currentDateTime()) + "\r\n";
    m += "From: " + (nome.isEmpty() ? QByteArray() : nomeExibicao(nome) + ' ') + '<' + de.toUtf8() + ">\r\n";
    m += "To: " + para.join(QLatin1String(", ")).toUtf8() + "\r\n";
    // An ASCII subject is written as it stands, because nomeExibicao would put quotation marks
    // around it.
    m += "Subject: " + (ascii(semQuebras(assunto)) ? semQuebras(assunto).toLatin1() : nomeExibicao(semQuebras(assunto))) +
         "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
         dominio.toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The empty line ends the headers; what follows is the body.
    m += "\r\n";
    m += quotedPrintable(corpo);
    return m;
}

bool executaSmtp(const PedidoSmtp &pedido) {
    iniciaCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return false;
    CURL *c = curl.get();
    // smtps starts TLS with the first byte. The other modes open a plain connection, which the
    // option set below may upgrade.
    const QByteArray url = (pedido.modo == ModoTls::Implicito ? QByteArray("smtps://") : QByteArray("smtp://")) +
                           pedido.host.toUtf8() + ':' + QByteArray::number(pedido.porta);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its timeouts, which does not suit a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(pedido.limites.conexao.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(pedido.limites.total.count()));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = pedido.arquivoCA.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // Requerido fails when TLS cannot be established. Implicito falls to the default branch, which
    // does not turn its TLS off, because the smtps scheme has already chosen it.
    switch (pedido.modo) {
        case ModoTls::Explicito: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY)); break;
        case ModoTls::Requerido: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)); break;
        default: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE)); break;
    }
    const QByteArray usuario = pedido.usuario.toUtf8();
    const QByteArray senha = pedido.senha.toUtf8();
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    // Returns before an envelope or message is set, so a test sends no mail.
    if (pedido.soConecta) {
        curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
        return curl_easy_perform(c) == CURLE_OK;
    }

    const QByteArray de = '<' + semQuebras(pedido.remetente).toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    // libcurl does not copy the recipient list, so it has to stay alive until the transfer
    // returns.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, &curl_slist_free_all);
    for (const QString &destino : pedido.destinatarios) {
        const QByteArray rcpt = '<' + semQuebras(destino).toUtf8() + '>';
        curl_slist *nova = curl_slist_append(lista.get(), rcpt.constData());
        // On failure the old list is still owned by lista and is freed on return.
        if (!nova) return false;
        // The append returns the head of the same list, so ownership is dropped before the reset;
        // a plain reset would free the nodes that nova points to.
        lista.release();
        lista.reset(nova);
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, lista.get());
    Leitura leitura{&pedido.mensagem};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    return curl_easy_perform(c) == CURLE_OK;
}

// The event loop keeps timers and clicks working during the wait, so a handler may run again
// before this returns. The work must not throw, as an exception leaving the worker thread would
// end the program.
bool emSegundoPlano(const std::function<bool()> &trabalho) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return trabalho();
    bool resultado = false;
    std::unique_ptr<QThread> linha(QThread::create([&] { resultado = trabalho(); }));
    QEventLoop espera;
    // The signal is emitted on the worker and queued to this thread, so a finish that comes before
    // exec() still ends the loop.
    QObject::connect(linha.get(), &QThread::finished, &espera, &QEventLoop::quit);
    linha->start();
    espera.exec();
    // finished is emitted slightly before the thread really ends, and a QThread must not be
    // destroyed while it runs.
    linha->wait();
    return resultado;
}

}  // namespace qxs::monitor::detail
