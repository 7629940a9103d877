#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

#include "common/package_list.h"

// The installers' reading of the package lists (format in common/package_list.h) and the names they copy.
namespace qxs::setup {

using common::kListaDN;
using common::kListaServidor;
using common::ListaPacote;
using common::NomeArquivoSimples;

// An error that ends an installer's run; its text is what the run logs and shows.
class ErroInstalacao : public std::runtime_error {
public:
    explicit ErroInstalacao(const QString &texto) : std::runtime_error(texto.toStdString()) {}
    QString texto() const { return QString::fromStdString(what()); }
};

// Reads a package list; a missing file raises ErroInstalacao "Erro ao abrir o arquivo [<path>].".
ListaPacote LeArquivosAtualizacao(const QString &caminho);

}  // namespace qxs::setup
