#pragma once

// The source database passwords of the records (QXS_REGISTROS.SENHA), kept encrypted: "ENC:" followed by
// the base64 of a 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte tag. The key is the server's:
// 32 random bytes made on first use and kept (base64) in the server's settings file of mode 0600. A value
// without the prefix is a clear password, still accepted (the installers write clear values). No value of
// this module is ever logged.

#include <QString>
#include <optional>
#include <stdexcept>

#include "dataset/packet.h"

namespace qxs::server {

inline constexpr const char *kPrefixoSenhaCifrada = "ENC:";
// The value of the server's settings key (Software\Qorv\Mestrio) that holds the key.
inline constexpr const char *kValorChaveSenhasOrigem = "CHAVE_SENHAS_ORIGEM";

class SenhaOrigemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool senhaCifrada(const QString &valor);

// The value as the records keep it: an empty or already encrypted value unchanged, any other encrypted
// with the server's key (made now when missing). Throws SenhaOrigemError when the key cannot be read or
// written or is not a key.
QString cifraSenhaOrigem(const QString &valor);

// The clear password of a stored value: a clear value as it is, an encrypted one decrypted. nullopt when
// an encrypted value does not decrypt with the server's key (altered, or made by another server).
std::optional<QString> decifraSenhaOrigem(const QString &valor);

// The table whose SENHA holds source passwords.
inline constexpr const char *kTabelaRegistros = "QXS_REGISTROS";

// The rule of every change that reaches QXS_REGISTROS (its provider, and ApplyUpdatesMem with that table):
// a SENHA that a change writes in clear is stored in its encrypted form; an "ENC:" value as it is.
void cifraSenhasDoDelta(dataset::Delta &delta);

// Whether a table name given to ApplyUpdatesMem ("QXS_REGISTROS", "dbo.qxs_registros") names QXS_REGISTROS.
bool tabelaDeRegistros(const QString &tabela);

}  // namespace qxs::server
