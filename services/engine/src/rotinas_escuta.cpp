/*
 * Text helpers that cut an incoming text into commands or user entries and turn one command into
 * SQL with bound values. MontaComandoMarca walks a command once, lets LeNomeCampo find where each
 * colon-marked name ends, and asks the caller's lookup for its value. The functions share no state
 * beyond constants, so each can be called alone.
 */
#include "services/rotinas_escuta.h"

#include "rtl/text.h"

namespace qxs::services {

namespace {

const QString kSeparadorMarca = QStringLiteral("##");
constexpr int kMinimoUltimaParte = 8;
constexpr int kRestoUsuarios = 200;

bool delimitador(QChar c) {
    switch (c.unicode()) {
        case u' ':
        case 8:
        case u'\r':
        case u'\n':
        case u',':
        case u';':
        case u':':
        case u')':
        case u'\'':
            return true;
        default:
            return false;
    }
}

}  // namespace

QStringList DivideComandosMarca(const QString &comandos) {
    const QString texto = rtl::trim(comandos);
    QStringList partes;
    if (texto.isEmpty()) return partes;
    QStringList cortes = texto.split(kSeparadorMarca);
    const QString ultima = cortes.takeLast();
    // The piece after the last separator counts only when it has more than 8 characters or is the
    // sole piece: "a##b" gives just "a", while "b" alone gives "b".
    if (cortes.isEmpty() || ultima.size() > kMinimoUltimaParte) cortes.append(ultima);
    for (const QString &parte : cortes)
        if (!rtl::trim(parte).isEmpty()) partes.append(parte);
    return partes;
}

QString LeNomeCampo(const QString &texto, int doisPontos) {
    // The name ends at the first delimiter or at the end of the text, so ":ID)" gives "ID" and a
    // colon followed by a space gives an empty name.
    int fim = doisPontos + 1;
    while (fim < texto.size() && !delimitador(texto[fim])) ++fim;
    return texto.mid(doisPontos + 1, fim - doisPontos - 1);
}

client::ComandoSql MontaComandoMarca(const QString &comando,
                                     const std::function<QString(const QString &)> &valorCampo) {
    client::ComandoSql saida;
    bool entreAspas = false;
    for (int i = 0; i < comando.size();) {
        const QChar c = comando[i];
        if (c != u':') {
            // A doubled quote inside a literal flips the flag twice, so the state after it is
            // still right.
            if (c == u'\'') entreAspas = !entreAspas;
            saida.comando += c;
            ++i;
            continue;
        }
        const QString nome = LeNomeCampo(comando, i);
        const QString valor = valorCampo(nome);
        // A parameter marker inside a literal would be plain text, so there the value is written
        // in with its quotes doubled; elsewhere it is bound as QXS_MARCA_1, QXS_MARCA_2 and so on.
        if (entreAspas) {
            saida.comando += QString(valor).replace(u'\'', QStringLiteral("''"));
        } else {
            const QString parametro = QStringLiteral("QXS_MARCA_") + QString::number(saida.parametros.size() + 1);
            saida.comando += u':' + parametro;
            saida.parametros.append({parametro, dataset::FieldType::String, db::Value(valor)});
        }
        // Skips the colon and the name but not the delimiter, so a closing quote right after the
        // name still flips entreAspas on the next turn.
        i += 1 + int(nome.size());
    }
    return saida;
}

QStringList DivideUsuariosMensagem(const QString &usuarios) {
    QString resto = rtl::trim(usuarios);
    QStringList entradas;
    if (resto.isEmpty()) return entradas;
    for (int virgula = int(resto.indexOf(u',')); virgula >= 0; virgula = int(resto.indexOf(u','))) {
        entradas.append(resto.left(virgula));
        // At most 200 characters after the comma stay for the next pass.
        resto = rtl::trim(resto.mid(virgula + 1, kRestoUsuarios));
    }
    entradas.append(resto);
    return entradas;
}

// Anything that is not a whole number in range gives 0, the same result as the entry "0".
qint32 UsuarioDestino(const QString &entrada) {
    bool numero = false;
    const qint32 usuario = rtl::trim(entrada).toInt(&numero);
    return numero ? usuario : 0;
}

}  // namespace qxs::services
