#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// The package lists "ArquivosDN.dat" (a dealer machine's files) and "ArquivosServer.dat" (the server's):
// a text file read line by line; a line whose first two characters are "//" is a comment; a line holding
// "[APLICACAO]" gives the program files and one holding "[WEB]" the web-module files, as the text after its
// first "=" (at most 4000 characters) in comma-text form; a later line of the same key replaces the list.
namespace qxs::setup {

inline const QString kListaDN = QStringLiteral("ArquivosDN.dat");
inline const QString kListaServidor = QStringLiteral("ArquivosServer.dat");

// An error that ends an installer's run; its text is what the run logs and shows.
class ErroInstalacao : public std::runtime_error {
public:
    explicit ErroInstalacao(const QString &texto) : std::runtime_error(texto.toStdString()) {}
    QString texto() const { return QString::fromStdString(what()); }
};

struct ListaPacote {
    QStringList aplicacao;  // "[APLICACAO]"
    QStringList web;        // "[WEB]"
};

// A comma text: items separated by commas or blanks; an item in double quotes may hold blanks and commas
// (a doubled quote stands for one). Empty items are left out.
QStringList LeTextoVirgulas(const QString &texto);

// Reads a package list; a missing file raises "Erro ao abrir o arquivo [<path>].".
ListaPacote LeArquivosAtualizacao(const QString &caminho);

// Whether a listed name may be appended to a folder: a plain file name, without "/" or "\", not "." or
// "..", not a drive ("C:"). The list travels with the package, so any other name is refused.
bool NomeArquivoSimples(const QString &nome);

}  // namespace qxs::setup
