#pragma once

// The listener pass's text rules, without a server: the split of a record's mark statements, the
// placeholders of one mark statement and the recipients of the internal messages.

#include <QString>
#include <QStringList>
#include <functional>

#include "client/conexao_qxszk.h"

namespace qxs::services {

// The mark statements of SQL_LISTENER_UPDATE: the trimmed text cut at each "##"; every part before a "##" is a
// statement, the part after the last one only when it is longer than 8 characters. Parts are not trimmed,
// but a part that is empty once trimmed is left out (it can only fail).
QStringList DivideComandosMarca(const QString &comandos);

// The column name of a placeholder whose colon stands at `dois_pontos`: the characters after it up to the
// first delimiter (blank, backspace, CR, LF, ",", ";", ":", ")", "'") or the end of the text.
QString LeNomeCampo(const QString &texto, int doisPontos);

// One mark statement with every ":NAME" replaced by the named column's value of the current listener row.
// A placeholder outside quotes becomes a bound text parameter; one inside a quoted literal (a mask such as
// 'HH24:MI') puts the value into the literal with its quotes doubled.
client::ComandoSql MontaComandoMarca(const QString &comando,
                                     const std::function<QString(const QString &)> &valorCampo);

// The recipients' entries of USUARIOS_MENSAGEM: the trimmed text cut at each ","; after each comma at most
// 200 characters, trimmed, remain. An empty text has no entry.
QStringList DivideUsuariosMensagem(const QString &usuarios);
// An entry's user id: the trimmed entry as a whole number, 0 when it is not one.
qint32 UsuarioDestino(const QString &entrada);

}  // namespace qxs::services
