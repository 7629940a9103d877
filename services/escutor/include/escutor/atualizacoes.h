#pragma once

// The dealer update's files: the update list "ArquivosDN.dat" of the update folder, the comparison of the
// files' modification times and the ownership rule for the updater that the listener copies and starts.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qxs::escutor {

inline const QString kListaAtualizacao = QStringLiteral("ArquivosDN.dat");
inline const QString kAtualizador = QStringLiteral("Renovo");

// The update folder has no update list.
class ErroListaAusente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ListaAtualizacao {
    QStringList aplicacao;  // program files ("[APLICACAO]")
    QStringList web;        // web-module files ("[WEB]")
};

// Reads the update list: lines beginning with "//" are ignored; a line holding "[APLICACAO]" or "[WEB]" gives,
// after its first "=", a comma list (at most 4000 characters; entries trimmed, empty ones left out). A
// missing file raises ErroListaAusente "Erro ao abrir o arquivo [" + path + "].".
ListaAtualizacao LeListaAtualizacao(const QString &caminho);

// The file's modification time; a missing file has none and counts as older than any.
QDateTime DataArquivo(const QString &caminho);
bool MaisNovo(const QString &origem, const QString &destino);

// Whether a path may be trusted for a program that the listener runs with its own rights: it belongs to
// root or to the account running the listener, and no other account may write it.
bool SoDoServico(const QString &caminho);

}  // namespace qxs::escutor
