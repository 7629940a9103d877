#pragma once

#include <QString>

// State registrations checked by the outside validation library, and zone codes.
namespace qxs::utility {

// The machine setting that names the outside library's file (a path); without it the library is looked up
// by the name kBibliotecaInscricaoPadrao through the normal library search.
inline constexpr const char *kChaveInscricao = "Software\\Qorv\\Ferrix01";
inline constexpr const char *kValorInscricao = "BibliotecaInscricaoEstadual";
inline constexpr const char *kBibliotecaInscricaoPadrao = "libDllInscE32.so";

// Loads the outside library for this call only (unloaded on every path), hands both texts in code page 1252,
// zero-terminated, to its C entry point int32_t ConsisteInscricaoEstadual(const char *, const char *) and
// answers true for its result 0, false for any other. A library that cannot be loaded raises
// std::runtime_error "Dll não carregada"; a missing entry point a std::runtime_error naming it and the file;
// a text holding U+0000 std::invalid_argument.
bool inscEstValida(const QString &primeiro, const QString &segundo);

// The zone when it has at most two characters, each A-Z or 0-9; otherwise "".
QString validaZona(const QString &zona);

}  // namespace qxs::utility
