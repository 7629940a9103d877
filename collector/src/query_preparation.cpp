#include "collector/query_preparation.h"

#include <QHash>
#include <QRegularExpression>
#include <functional>
#include <optional>

namespace qxs::collector {

namespace {

const QString kSqlServer = QStringLiteral("SQLSERVER");

// A number the SQL Server statement takes as it stands: a plain decimal with "." as separator, which the
// utility library's character test (digits, "-", "." and ","; it does not tell a well-formed number) passes.
bool numeroSimples(const QString &text, const RotinasBiblioteca &rotinas) {
    static const QRegularExpression numero(QStringLiteral(R"(^[+-]?\d+(\.\d+)?$)"));
    return numero.match(text).hasMatch() && (!rotinas.isNumber || rotinas.isNumber(text));
}

bool caractereDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Each ":NAME" outside quotes whose name the function knows becomes what it gives for the name as written;
// other names stay.
QString trocaParametros(const QString &sql,
                        const std::function<std::optional<QString>(const QString &nome)> &troca) {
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
        const std::optional<QString> novo = nome.isEmpty() ? std::nullopt : troca(nome);
        if (!novo) {
            out += c;
            continue;
        }
        out += *novo;
        i = fim - 1;
    }
    return out;
}

// The converter over a statement whose own parameters it sees under neutral names: its price-table step
// passes over a statement that holds ":", which a bound value must not change.
QString converte(const QString &sql, const db::Params &params, const QString &tipoBanco, int revenda,
                 sqltext::ConverterBuild build, sqltext::ContaCaractere numStr) {
    QHash<QString, QString> neutros;  // upper-cased name -> neutral name
    for (const db::Param &param : params.items())
        if (!param.name.isEmpty() && !neutros.contains(param.name.toUpper()))
            neutros.insert(param.name.toUpper(),
                           QStringLiteral("QXSPARAMETRONEUTRO%1X").arg(neutros.size()));
    QHash<QString, QString> escritos;  // neutral name -> ":NAME" as written
    const QString neutro = trocaParametros(sql, [&](const QString &nome) -> std::optional<QString> {
        const auto n = neutros.find(nome.toUpper());
        if (n == neutros.end()) return std::nullopt;
        escritos.insert(*n, u':' + nome);
        return *n;
    });
    QString convertido = sqltext::compatBanco(neutro, tipoBanco, revenda, false, build, numStr);
    for (auto it = escritos.cbegin(); it != escritos.cend(); ++it) convertido.replace(it.key(), it.value());
    return convertido;
}

}  // namespace

QString literalSqlServer(const db::Value &value, const RotinasBiblioteca &rotinas) {
    const QString text = value.toString();
    if (value.isNull() || text.isEmpty()) return QStringLiteral("NULL");
    if (numeroSimples(text, rotinas)) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

ComandoPreparado preparaConsulta(const QString &sql, const db::Params &params, const QString &tipoBanco,
                                 int revenda, sqltext::ConverterBuild build, const RotinasBiblioteca &rotinas) {
    if (tipoBanco != kSqlServer) return {converte(sql, params, tipoBanco, revenda, build, rotinas.numStr), params};
    QString text = sql;
    text.replace(QStringLiteral("||"), QStringLiteral("+"));
    text = converte(text, params, tipoBanco, revenda, build, rotinas.numStr);
    QHash<QString, QString> literais;
    for (const db::Param &param : params.items())
        if (!param.name.isEmpty()) literais.insert(param.name.toUpper(), literalSqlServer(param.value, rotinas));
    return {trocaParametros(text,
                            [&](const QString &nome) -> std::optional<QString> {
                                const auto literal = literais.find(nome.toUpper());
                                if (literal == literais.end()) return std::nullopt;
                                return QStringLiteral("/*") + nome + QStringLiteral("*/") + *literal;
                            }),
            {}};
}

}  // namespace qxs::collector
