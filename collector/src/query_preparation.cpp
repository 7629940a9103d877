#include "collector/query_preparation.h"

#include <QHash>
#include <QRegularExpression>

namespace qxs::collector {

namespace {

const QString kSqlServer = QStringLiteral("SQLSERVER");

bool numeroSimples(const QString &text) {
    static const QRegularExpression numero(QStringLiteral(R"(^[+-]?\d+(\.\d+)?$)"));
    return numero.match(text).hasMatch();
}

bool caractereDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Writes each ":NAME" outside quotes as "/*NAME*/" + its literal; a name without a value stays as written.
QString escreveValores(const QString &sql, const QHash<QString, QString> &literais) {
    QString out;
    out.reserve(sql.size());
    QChar aspas;  // the quote of the literal or identifier being copied
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
            out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            aspas = c;
            out += c;
            continue;
        }
        qsizetype fim = i + 1;
        while (c == u':' && fim < sql.size() && caractereDeNome(sql.at(fim))) ++fim;
        const QString nome = sql.mid(i + 1, fim - i - 1);
        const auto literal = nome.isEmpty() ? literais.end() : literais.find(nome.toUpper());
        if (literal == literais.end()) {
            out += c;
            continue;
        }
        out += QStringLiteral("/*") + nome + QStringLiteral("*/") + *literal;
        i = fim - 1;
    }
    return out;
}

}  // namespace

QString literalSqlServer(const db::Value &value) {
    const QString text = value.toString();
    if (value.isNull() || text.isEmpty()) return QStringLiteral("NULL");
    if (numeroSimples(text)) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

ComandoPreparado preparaConsulta(const QString &sql, const db::Params &params, const QString &tipoBanco,
                                 int revenda, sqltext::ConverterBuild build) {
    if (tipoBanco != kSqlServer) return {sqltext::compatBanco(sql, tipoBanco, revenda, false, build), params};
    QString text = sql;
    text.replace(QStringLiteral("||"), QStringLiteral("+"));
    text = sqltext::compatBanco(text, tipoBanco, revenda, false, build);
    QHash<QString, QString> literais;
    for (const db::Param &param : params.items())
        if (!param.name.isEmpty()) literais.insert(param.name.toUpper(), literalSqlServer(param.value));
    return {escreveValores(text, literais), {}};
}

}  // namespace qxs::collector
