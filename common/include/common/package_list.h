#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// The package lists "ArquivosDN.dat" (a dealer machine's files) and "ArquivosServer.dat" (the server's), which
// the installers copy from and the listener compares with the installed files: a text file (code page 1252)
// read line by line; a line whose first two characters are "//" is a comment; a line holding "[APLICACAO]"
// gives the program files and one holding "[WEB]" the web-module files, as the text after its first "=" (at
// most 4000 characters) in comma-text form; a later line of the same key replaces the list.
namespace qxs::common {

inline const QString kListaDN = QStringLiteral("ArquivosDN.dat");
inline const QString kListaServidor = QStringLiteral("ArquivosServer.dat");

// The list file is missing or cannot be read; the text is "Erro ao abrir o arquivo [<path>].".
class ErroListaAusente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ListaPacote {
    QStringList aplicacao;  // "[APLICACAO]"
    QStringList web;        // "[WEB]"
};

// A comma text: items separated by commas or blanks; an item in double quotes may hold blanks and commas
// (a doubled quote stands for one). Empty items are left out.
QStringList LeTextoVirgulas(const QString &texto);

// Reads a package list; a missing file raises ErroListaAusente.
ListaPacote LeListaPacote(const QString &caminho);

// Whether a listed name may be appended to a folder: a plain file name, without "/" or "\", not "." or
// "..", not a drive ("C:"). The list travels with the package: the installers copy no other name and the
// listener compares no other.
bool NomeArquivoSimples(const QString &nome);

}  // namespace qxs::common
