/*
 * Encrypts and decrypts the source passwords with one key kept in the server's settings. An
 * encrypted value is a prefix followed by Base64 text, and the prefix alone tells it from plain
 * text. Encrypting creates the key when there is none, while decrypting never does. Changes on
 * their way to the table pass through cifraSenhasDoDelta.
 */
#include "server/source_password.h"

#include <QByteArray>

#include "server/server_secrets.h"
#include "settings/registry.h"
#include "settings/sealed.h"

namespace qxs::server {

namespace {

// Binds a ciphertext to the column it belongs to.
const QByteArray kDadosAssociados = QByteArrayLiteral("QXS_REGISTROS.SENHA");

QByteArray chaveDe(const QString &texto) {
    const auto lida =
        QByteArray::fromBase64Encoding(texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A damaged stored key raises an error and is not replaced: a new key would make the passwords
    // encrypted with the old one unreadable.
    if (!lida || lida.decoded.size() != settings::kSealKeySize)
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
        // An empty result means that no key exists yet, which decifraSenhaOrigem has to check
        // before unsealing.
        if (!criaSeFaltar) return {};
        sobTravaDeCriacao([&] {
            // Looked up again under the lock, because another process may have stored its key
            // since the first read.
            if (!maquina.readString(chave, valor).value_or(QString()).isEmpty()) return;
            maquina.writeSecret(chave, valor,
                               QString::fromLatin1(settings::randomBytes(settings::kSealKeySize).toBase64()));
        });
        // Uses the stored key, whichever process wrote it, and puts it through the same checks as
        // an old one.
        return chaveDe(maquina.readString(chave, valor).value_or(QString()));
    } catch (const settings::SettingsError &erro) {
        throw SenhaOrigemError(erro.what());
    }
}

}  // namespace

bool senhaCifrada(const QString &valor) {
    return valor.startsWith(QLatin1String(kPrefixoSenhaCifrada));
}

QString cifraSenhaOrigem(const QString &valor) {
    // Values that carry the prefix are returned as they are, so saving a row again does not
    // encrypt its password twice.
    if (valor.isEmpty() || senhaCifrada(valor)) return valor;
    const QByteArray chave = chaveDoServidor(true);
    QByteArray selado;
    try {
        selado = settings::seal(chave, valor.toUtf8(), kDadosAssociados);
    } catch (const settings::SettingsError &) {
        throw SenhaOrigemError("falha ao cifrar a senha de origem");
    }
    return QLatin1String(kPrefixoSenhaCifrada) + QString::fromLatin1(selado.toBase64());
}

// Text without the prefix comes back unchanged. No value means that the Base64 is malformed, the
// key is missing or unusable, or unsealing refused the data.
std::optional<QString> decifraSenhaOrigem(const QString &valor) {
    if (!senhaCifrada(valor)) return valor;
    const auto lido = QByteArray::fromBase64Encoding(valor.mid(int(qstrlen(kPrefixoSenhaCifrada))).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!lido) return std::nullopt;
    QByteArray chave;
    try {
        chave = chaveDoServidor(false);
    } catch (const SenhaOrigemError &) {
        return std::nullopt;
    }
    if (chave.isEmpty()) return std::nullopt;
    const auto claro = settings::unseal(chave, lido.decoded, kDadosAssociados);
    if (!claro) return std::nullopt;
    return QString::fromUtf8(*claro);
}

void cifraSenhasDoDelta(dataset::Delta &delta) {
    const int senha = dataset::fieldIndex(delta.fields, QStringLiteral("SENHA"));
    if (senha < 0) return;
    for (dataset::Change &mudanca : delta.changes) {
        // A row may have fewer cells than there are fields: with SENHA at index 3, a row of 3
        // cells has none to encrypt.
        if (mudanca.kind == dataset::ChangeKind::Delete || std::size_t(senha) >= mudanca.cells.size()) continue;
        dataset::DeltaCell &celula = mudanca.cells[std::size_t(senha)];
        // Unchanged cells and values that are not text, such as nulls, stay as they are.
        if (!celula.unchanged && celula.value.type() == db::Value::Type::Text)
            celula.value = db::Value(cifraSenhaOrigem(celula.value.toString()));
    }
}

bool tabelaDeRegistros(const QString &tabela) {
    // Only the part after the last dot is compared, so a schema in front makes no difference:
    // "DBO.T" is compared as "T".
    return tabela.section(u'.', -1).trimmed().compare(QLatin1String(kTabelaRegistros), Qt::CaseInsensitive) == 0;
}

}  // namespace qxs::server
