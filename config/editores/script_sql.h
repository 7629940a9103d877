#pragma once

// "Executa Script SQL": an operator's file of statements run as written on the integration database, all
// in one transaction of the application server.

#include <QList>
#include <QString>

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config {

// One statement of a script: its text without the closing ";" and the blanks around it, its number (from 1)
// and the line where it starts (from 1).
struct ComandoScript {
    QString texto;
    int numero = 0;
    int linha = 0;
    bool operator==(const ComandoScript &) const = default;
};

// A statement ends at a ";" that ends a line (spaces after it allowed) outside quoted text ('…' or "…",
// which may span lines); the text after the last such ";" is a statement of its own. Blank statements are
// left out and take no number.
QList<ComandoScript> SeparaComandosScript(const QString &texto);

// The file's bytes as text: UTF-8, or Windows-1252 when they are not valid UTF-8.
QString DecodificaScript(const QByteArray &bytes);

struct ResultadoScript {
    bool sucesso = false;
    QString mensagem;  // what the form shows: information on success, error otherwise
};

// Reads and runs the file. Success: "Arquivo: [" + arquivo + "] processado!". The first statement the
// server refuses rolls the whole file back: "Erro no comando " + n + " do arquivo (linha " + linha +
// "):\r\n" + the server's text.
ResultadoScript ExecutaScriptSql(client::TdmConexaoQxSZK &conexao, const QString &arquivo);

}  // namespace qxs::config
