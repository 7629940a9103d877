#pragma once

#include <QChar>
#include <QString>
#include <optional>

// Routines of the utility library's client side that need no library: the table unscrambler compiled into the
// program, the stored database password reader, and the server's own character count.
namespace qxs::common {

// The file beside the programs that holds the database password, scrambled, on its first line.
inline constexpr const char *kArquivoSenhaBanco = "senhabd.dat";

// The table unscrambler of the library (the same code and tables as DLL_Decriptografa): the plain text of a
// 255-character form; "" for anything else.
QString decriptografa(const QString &embaralhado);

// The database password stored in a "senhabd.dat" file: its first line (a trailing CR, as files made on
// Windows have, is dropped; bytes read in code page 1252) unscrambled with decriptografa. std::nullopt when
// the file does not exist; std::runtime_error when it exists but cannot be read. Logs a warning (never the
// password) when other users may read the file.
std::optional<QString> leSenhaArmazenada(const QString &arquivo);

// How many code units of the text equal the character, counted without the library.
int numStrLocal(const QString &texto, QChar caractere);

}  // namespace qxs::common
