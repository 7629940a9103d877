#include "server/source_password.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <memory>

#include "server/server_secrets.h"
#include "settings/registry.h"

namespace qxs::server {

namespace {

constexpr int kTamanhoChave = 32;
constexpr int kTamanhoNonce = 12;
constexpr int kTamanhoTag = 16;
// Binds a ciphertext to the column it belongs to.
const QByteArray kDadosAssociados = QByteArrayLiteral("QXS_REGISTROS.SENHA");

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Contexto novoContexto() {
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw SenhaOrigemError("sem contexto de cifra");
    return ctx;
}

QByteArray aleatorios(int tamanho) {
    QByteArray bytes(tamanho, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), tamanho) != 1)
        throw SenhaOrigemError("sem bytes aleatórios");
    return bytes;
}

QByteArray chaveDe(const QString &texto) {
    const auto lida =
        QByteArray::fromBase64Encoding(texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!lida || lida.decoded.size() != kTamanhoChave)
        throw SenhaOrigemError("a chave das senhas de origem nas configurações do servidor não é válida");
    return lida.decoded;
}

// The server's key; made and stored (mode 0600) on first use, under the lock of the server's secrets:
// processes starting together would otherwise each encrypt with a key that another then replaces.
QByteArray chaveDoServidor(bool criaSeFaltar) {
    settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QString::fromLatin1(kChaveMestrio);
    const QString valor = QString::fromLatin1(kValorChaveSenhasOrigem);
    try {
        if (const auto guardada = maquina.readString(chave, valor); guardada && !guardada->isEmpty())
            return chaveDe(*guardada);
        if (!criaSeFaltar) return {};
        sobTravaDeCriacao([&] {
            if (!maquina.readString(chave, valor).value_or(QString()).isEmpty()) return;
            maquina.writeSecret(chave, valor, QString::fromLatin1(aleatorios(kTamanhoChave).toBase64()));
        });
        return chaveDe(maquina.readString(chave, valor).value_or(QString()));
    } catch (const settings::SettingsError &erro) {
        throw SenhaOrigemError(erro.what());
    }
}

const unsigned char *dados(const QByteArray &bytes) {
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

}  // namespace

bool senhaCifrada(const QString &valor) {
    return valor.startsWith(QLatin1String(kPrefixoSenhaCifrada));
}

QString cifraSenhaOrigem(const QString &valor) {
    if (valor.isEmpty() || senhaCifrada(valor)) return valor;
    const QByteArray chave = chaveDoServidor(true);
    const QByteArray nonce = aleatorios(kTamanhoNonce);
    const QByteArray claro = valor.toUtf8();
    QByteArray cifrado(claro.size() + kTamanhoTag, '\0');
    auto *saida = reinterpret_cast<unsigned char *>(cifrado.data());
    Contexto ctx = novoContexto();
    int n = 0, total = 0;
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamanhoNonce, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, dados(chave), dados(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &n, dados(kDadosAssociados),
                                int(kDadosAssociados.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), saida, &n, dados(claro), int(claro.size())) == 1;
    total = n;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), saida + total, &n) == 1;
    total += n;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamanhoTag, saida + total) == 1;
    if (!ok || total != claro.size()) throw SenhaOrigemError("falha ao cifrar a senha de origem");
    return QLatin1String(kPrefixoSenhaCifrada) + QString::fromLatin1((nonce + cifrado).toBase64());
}

std::optional<QString> decifraSenhaOrigem(const QString &valor) {
    if (!senhaCifrada(valor)) return valor;
    const auto lido = QByteArray::fromBase64Encoding(valor.mid(int(qstrlen(kPrefixoSenhaCifrada))).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!lido || lido.decoded.size() < kTamanhoNonce + kTamanhoTag) return std::nullopt;
    QByteArray chave;
    try {
        chave = chaveDoServidor(false);
    } catch (const SenhaOrigemError &) {
        return std::nullopt;
    }
    if (chave.isEmpty()) return std::nullopt;
    const QByteArray &bytes = lido.decoded;
    const QByteArray nonce = bytes.left(kTamanhoNonce);
    const QByteArray cifrado = bytes.mid(kTamanhoNonce, bytes.size() - kTamanhoNonce - kTamanhoTag);
    QByteArray tag = bytes.right(kTamanhoTag);
    QByteArray claro(cifrado.size() + 1, '\0');
    auto *saida = reinterpret_cast<unsigned char *>(claro.data());
    Contexto ctx = novoContexto();
    int n = 0, total = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamanhoNonce, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, dados(chave), dados(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &n, dados(kDadosAssociados),
                                int(kDadosAssociados.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), saida, &n, dados(cifrado), int(cifrado.size())) == 1;
    total = n;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamanhoTag, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), saida + total, &n) == 1;
    total += n;
    if (!ok) return std::nullopt;
    claro.truncate(total);
    return QString::fromUtf8(claro);
}

void cifraSenhasDoDelta(dataset::Delta &delta) {
    const int senha = dataset::fieldIndex(delta.fields, QStringLiteral("SENHA"));
    if (senha < 0) return;
    for (dataset::Change &mudanca : delta.changes) {
        if (mudanca.kind == dataset::ChangeKind::Delete || std::size_t(senha) >= mudanca.cells.size()) continue;
        dataset::DeltaCell &celula = mudanca.cells[std::size_t(senha)];
        if (!celula.unchanged && celula.value.type() == db::Value::Type::Text)
            celula.value = db::Value(cifraSenhaOrigem(celula.value.toString()));
    }
}

bool tabelaDeRegistros(const QString &tabela) {
    return tabela.section(u'.', -1).trimmed().compare(QLatin1String(kTabelaRegistros), Qt::CaseInsensitive) == 0;
}

}  // namespace qxs::server
