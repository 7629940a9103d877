#pragma once

#include <QString>

#include "rtl/datetime.h"

// The service log writer and the purges of old files.
//
// A service log line is "dd-mm-yy HH:nn:ss.zzz - " + text + CR LF, written in UTF-8. When the file,
// counted in whole 128-byte blocks, holds more than 500000 bytes after a write (from 500096 bytes on),
// it is moved aside in its folder as "SvQorvLog" + yyyymmddHHnnsszzz + ".txt"; the next line starts a new
// file. A rotated name never replaces an existing file: the move then waits for a later write.
//
// Each line is one append of the whole line (O_APPEND), without a lock, so writers of one log in several
// threads or processes never mix, overwrite or lose each other's lines and never wait for each other; the move
// aside alone happens under an flock of the file, and only when the name still leads to the file that grew
// past the limit, so two writers never both move it. A line written by a writer that had the file open
// while another moved it lands at the end of the moved file. Every failure (missing folder, no access)
// loses the line silently.
//
// Paths and masks are paths of this machine; a path the system writes Windows-style ("C:\Temp\x.log")
// goes through files::drivePath first.
namespace qxs::common {

inline constexpr qint64 kLimiteLogBytes = 500000;
inline constexpr int kLogsRotacionadosServidor = 5;
// Every other program keeps the newest rotated logs of its log's folder: as many as the machine setting
// `Software\Qorv\QxS` LOGS_ROTACIONADOS says (at least 1), 10 without it, so that a log cannot fill the disk.
inline constexpr const char *kChaveLogsRotacionados = "Software\\Qorv\\QxS";
inline constexpr const char *kValorLogsRotacionados = "LOGS_ROTACIONADOS";
inline constexpr int kLogsRotacionadosPadrao = 10;

// The line written for a text at a time, with its CR LF.
QString LinhaLogServico(rtl::DateTime when, const QString &text);
// The name a log rotated at a time gets, without folder.
QString NomeLogRotacionado(rtl::DateTime when);
// The mask of rotated logs inside a folder.
QString MascaraLogsRotacionados(const QString &folder);

// Appends one service log line and rotates the file; after every rotation attempt (also a refused one)
// the folder keeps only the newest rotated logs (LOGS_ROTACIONADOS). Never raises.
void GravaLogArquivo(const QString &path, const QString &text);
// The same writer for a log whose moved-aside files are named prefixoRotacionado + yyyymmddHHnnsszzz + ".txt";
// after every rotation attempt the first of them in name order are deleted, leaving `manter`.
void GravaLogArquivo(const QString &path, const QString &text, const QString &prefixoRotacionado, int manter);
// How many rotated logs GravaLogArquivo keeps.
int LogsRotacionadosMantidos();

// Keeps at most `maximum` of the entries that match the mask ("folder/pattern", "*" and "?", any case):
// the oldest by last-write time (ties by name) are deleted. A failed deletion (a folder, no access) is
// skipped. Reports nothing.
void ApagaArquivosAntigos(const QString &mask, int maximum);

// Keeps at most `maximum` of the entries that match the mask: the first ones in name order (for rotated
// logs, the oldest) are deleted; a failed deletion is skipped and still counts. Reports nothing.
void ApagaArquivos(const QString &mask, int maximum);

// A log of whole lines given by the caller (the supervision services' logs): before a line is appended, a file
// that holds more than 499968 bytes in whole 128-byte blocks is moved aside as its path without the last four
// characters + "_" + yyyymmddHHnnsszzz + ".log"; nothing is purged. Same locks as above; never raises.
inline constexpr qint64 kLimiteLogGiradoAntes = 499968;
QString NomeLogGiradoAntes(const QString &path, rtl::DateTime when);
void GravaLinhaGiraAntes(const QString &path, const QString &line);

namespace servidor {
// The application server's writer: as qxs::common::GravaLogArquivo, and after every rotation attempt
// (also a refused one) the folder keeps only the last five rotated logs.
void GravaLogArquivo(const QString &path, const QString &text);
}  // namespace servidor

}  // namespace qxs::common
