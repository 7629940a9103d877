#pragma once

// The password of a command-line login. Every user of the machine can read a process's arguments, so the
// second argument is never the password itself: "-" reads it from the first line of standard input, "@" +
// path from the first line of a file that belongs to this user and that only its owner can read. Every
// program that logs in through this library follows this rule.

#include <QString>
#include <cstdio>
#include <variant>

namespace qxs::config {

inline const QString kSenhaLinhaComandoRecusada = QStringLiteral(
    "Senha na linha de comando não é aceita: use - (entrada padrão) ou @arquivo (arquivo que só o dono pode "
    "ler).");

// The password (the first line, without its line end), or the refusal's text: kSenhaLinhaComandoRecusada for
// a literal, a file that is not this user's or that others may read; a file that cannot be read gives that
// text too. `entrada` is standard input unless a test gives another stream.
struct SenhaRecusada {
    QString mensagem;
};
std::variant<QString, SenhaRecusada> senhaDaLinhaDeComando(const QString &argumento, std::FILE *entrada = stdin);

}  // namespace qxs::config
