#pragma once

// Secrets sealed at rest: AES-256-GCM under a 32-byte key. A sealed value is a 12-byte random nonce, the
// ciphertext and the 16-byte tag, bound to a caller's text (the associated data: where the value belongs), so
// a value copied to another place does not open there. Callers frame the bytes as they store them (a marker,
// base64) and keep their key where their program keeps secrets.
//
// The user's key: 32 random bytes in the file "seal.key" of the user hive's folder, mode 0600, made on first
// use under a lock (processes starting together make one key between them). Nothing here logs a value.

#include <QByteArray>
#include <QString>
#include <optional>

namespace qxs::settings {

inline constexpr int kSealKeySize = 32;
inline constexpr int kSealNonceSize = 12;
inline constexpr int kSealTagSize = 16;
inline constexpr const char *kUserSealKeyFile = "seal.key";

// Throws SettingsError when the key is not 32 bytes or the cipher fails.
QByteArray seal(const QByteArray &key, const QByteArray &plain, const QByteArray &associated);
// nullopt when the value does not verify: another key, other associated data, altered or cut.
std::optional<QByteArray> unseal(const QByteArray &key, const QByteArray &sealed, const QByteArray &associated);

// Throws SettingsError when the system has no random bytes to give.
QByteArray randomBytes(int size);

// The user's key; with `create`, made now when missing. Empty when missing and not made. Throws SettingsError
// when the file cannot be read or written, or holds no key.
QByteArray userSealKey(bool create);
QString userSealKeyPath();

}  // namespace qxs::settings
