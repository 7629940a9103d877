#pragma once

// The database catalogue as the configuration script needs it, per kind: the integration tables (names
// beginning "QXS_", user tables only, in name order), a table's columns in their order, its primary-key
// columns in key order, and the integration's triggers (names beginning "QXS") with their creation texts.
// Every name compared in a look-up is a bound parameter; the LIKE patterns escape "_".

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "client/conexao_qxszk.h"
#include "db/kind.h"


namespace qxs::config {

class ExecutorGatilhos;

inline const QString kPrefixoTabelas = QStringLiteral("QXS_");
inline const QString kPrefixoGatilhos = QStringLiteral("QXS");

// A catalogue query: its text and the values bound to its ":NAME" parameters.
struct ConsultaCatalogo {
    QString sql;
    QList<client::ParametroSql> parametros;
};

// `usuario` is the connection's database user (RetornaUsuarioBanco), compared in upper case; only Oracle
// uses it.
ConsultaCatalogo ConsultaTabelas(db::DatabaseKind tipo, const QString &usuario);
ConsultaCatalogo ConsultaColunas(db::DatabaseKind tipo, const QString &tabela, const QString &usuario);
ConsultaCatalogo ConsultaChavePrimaria(db::DatabaseKind tipo, const QString &tabela, const QString &usuario);
// Firebird: one row per trigger (name, table, type, position, inactive flag, source); Oracle: one row per
// trigger (name, description, body); SQL Server: one row per text fragment (name, text) in order.
ConsultaCatalogo ConsultaGatilhos(db::DatabaseKind tipo, const QString &usuario);

struct GatilhoBanco {
    QString nome;
    QString texto;  // the creation text
};

// The creation texts from the rows of ConsultaGatilhos (each row its columns as texts, in order).
QList<GatilhoBanco> MontaGatilhos(db::DatabaseKind tipo, const std::vector<QStringList> &linhas);

// A table or column name as the script's statements write it: between double quotes, each quote inside
// doubled.
QString NomeEntreAspas(const QString &nome);

// Firebird's trigger type as phase and events: 1 → " BEFORE INSERT", 17 → " BEFORE INSERT OR UPDATE".
QString FaseEventosFirebird(qint64 tipo);

// The catalogue of a database, read through the executor of the trigger installer (queries with bound
// values). A failed look-up throws ErroScript with the server's text.
class CatalogoBanco {
public:
    // The kind is the module's sPbBancoRemoto (a kind without catalogue throws ErroScript); on Oracle the
    // user is RetornaUsuarioBanco.
    CatalogoBanco(client::TdmConexaoQxSZK &conexao, ExecutorGatilhos &executor);
    CatalogoBanco(db::DatabaseKind tipo, QString usuario, ExecutorGatilhos &executor);

    db::DatabaseKind tipo() const { return tipo_; }
    QStringList Tabelas() const;
    QStringList Colunas(const QString &tabela) const;
    QStringList BuscaChavePrimaria(const QString &tabela) const;
    QList<GatilhoBanco> Gatilhos() const;

private:
    QStringList nomes(const ConsultaCatalogo &consulta) const;

    std::vector<QStringList> linhas(const ConsultaCatalogo &consulta) const;

    db::DatabaseKind tipo_;
    QString usuario_;
    ExecutorGatilhos &executor_;
};

}  // namespace qxs::config
