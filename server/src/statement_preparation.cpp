/*
 * Turns a statement's text and parameters into what is sent to the database. Each text goes
 * through the engine's section and compatibility steps; other databases then keep their
 * parameters. For SQL Server, a text with two or more SELECT words gets its values written in as
 * literals by poeValores, and the parameters are then returned empty.
 */
#include "server/statement_preparation.h"

#include "engine/server_sql.h"

namespace qxs::server {

namespace {

const QString kSqlServer = QStringLiteral("SQLSERVER");

bool ehLetraDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

const db::Value *valorDe(const db::Params &parametros, const QString &nome) {
    for (const db::Param &p : parametros.items())
        if (p.name.compare(nome, Qt::CaseInsensitive) == 0) return &p.value;
    return nullptr;
}

QString textoDoValor(const db::Value &valor) {
    switch (valor.type()) {
        case db::Value::Type::Double:
            // Seventeen significant digits bring back the same double when read again; 0.1 becomes
            // 0.10000000000000001.
            return QString::number(valor.toDouble(), 'g', 17);
        case db::Value::Type::Date:
            // Day first: 5 March 2024 becomes 05-03-2024, so the server has to read dates in that
            // order.
            return valor.toDate().toString(QStringLiteral("dd-MM-yyyy"));
        case db::Value::Type::Timestamp: {
            const db::Timestamp t = valor.toTimestamp();
            return t.date.toString(QStringLiteral("dd-MM-yyyy")) + u' ' + t.time.toString();
        }
        default:
            return valor.toString();
    }
}

// Puts the values of the named parameters into the text (see the header); every ":NAME" outside literals,
// quoted names and comments whose name has a value.
QString poeValores(const QString &texto, const db::Params &parametros) {
    QString saida;
    saida.reserve(texto.size() + 64);
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = texto[i];
        // Copied whole, so a ":NAME" inside stays text. A doubled quote does not end the literal:
        // 'it''s' is one piece.
        if (c == u'\'' || c == u'"') {  // literal or quoted name, doubled quotes inside
            qsizetype fim = i + 1;
            while (fim < n) {
                if (texto[fim] == c) {
                    if (fim + 1 < n && texto[fim + 1] == c) {
                        fim += 2;
                        continue;
                    }
                    break;
                }
                ++fim;
            }
            // Without a closing quote, fim is already n; the limit keeps the copy within the text.
            fim = std::min(fim + 1, n);
            saida += QStringView(texto).mid(i, fim - i);
            i = fim;
        } else if (c == u'-' && i + 1 < n && texto[i + 1] == u'-') {
            qsizetype fim = texto.indexOf(u'\n', i);
            fim = fim < 0 ? n : fim;
            saida += QStringView(texto).mid(i, fim - i);
            i = fim;
        } else if (c == u'/' && i + 1 < n && texto[i + 1] == u'*') {
            qsizetype fim = texto.indexOf(QLatin1String("*/"), i + 2);
            fim = fim < 0 ? n : fim + 2;
            saida += QStringView(texto).mid(i, fim - i);
            i = fim;
        } else if (c == u':' && (i == 0 || (!ehLetraDeNome(texto[i - 1]) && texto[i - 1] != u':')) &&
                   i + 1 < n && (texto[i + 1].isLetter() || texto[i + 1] == u'_')) {
            qsizetype fim = i + 1;
            while (fim < n && ehLetraDeNome(texto[fim])) ++fim;
            const QString nome = texto.mid(i + 1, fim - i - 1);
            if (const db::Value *valor = valorDe(parametros, nome)) {
                saida += QStringLiteral("/*") + nome + QStringLiteral("*/") + literalSqlServer(*valor);
            } else {
                saida += QStringView(texto).mid(i, fim - i);
            }
            i = fim;
        } else {
            saida += c;
            ++i;
        }
    }
    return saida;
}

}  // namespace

// Numbers and dates are quoted like text, and an empty text becomes NULL, the same as a null
// value. Quotes are doubled, so O'Neil gives 'O''Neil'; without that, the value would end the
// literal early.
QString literalSqlServer(const db::Value &valor) {
    if (valor.isNull()) return QStringLiteral("NULL");
    const QString texto = textoDoValor(valor);
    if (texto.isEmpty()) return QStringLiteral("NULL");
    if (texto.contains(QChar(u'\0'))) throw ValorInvalidoError("valor de parâmetro com caractere nulo");
    QString literal = texto;
    literal.replace(u'\'', QLatin1String("''"));
    return u'\'' + literal + u'\'';
}

// Counts SELECT as a whole word in any case and stops at the second. "SELECTED" and "X_SELECT" do
// not count, but a second SELECT after UNION does, although it is not nested.
bool temConsultaAninhada(const QString &texto) {
    int vistas = 0;
    qsizetype de = 0;
    while ((de = texto.indexOf(QLatin1String("SELECT"), de, Qt::CaseInsensitive)) >= 0) {
        const qsizetype fim = de + 6;
        const bool inicioPalavra = de == 0 || !ehLetraDeNome(texto[de - 1]);
        const bool fimPalavra = fim >= texto.size() || !ehLetraDeNome(texto[fim]);
        if (inicioPalavra && fimPalavra && ++vistas == 2) return true;
        de = fim;
    }
    return false;
}

ComandoPreparado preparaComando(const QString &texto, const db::Params &parametros,
                                const QString &bancoDados) {
    QString comando = engine::trataSecaoBanco(texto, bancoDados);
    if (bancoDados != kSqlServer) return {engine::compatBanco(comando, bancoDados, 1, false), parametros};

    comando.replace(u'\n', u' ');
    comando += u' ';
    comando = engine::compatBanco(comando, bancoDados, 1, false);
    // With a single SELECT, or none, the parameters stay bound. Once the values are in the text,
    // the returned list must be empty, or they would be supplied twice.
    if (!parametros.isEmpty() && temConsultaAninhada(comando))
        return {poeValores(comando, parametros).trimmed(), db::Params()};
    return {comando.trimmed(), parametros};
}

}  // namespace qxs::server
