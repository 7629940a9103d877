/*
 * Fills a test database with a small, fixed set of linked rows and reads back what the collector
 * did to it. semeiaBase comes first; after the calls under test, linhasChamada gives the call rows
 * of QXS_LOG, statusComando one command's status, and fotografia a text of the other tables to
 * compare before and after. escreveIni stands apart and writes the connection file.
 */
#pragma once

#include <QFile>
#include <QString>

#include "db/connection.h"
#include "schema/tables.h"

// The rows that the collector's tests answer from: service configuration, dealers, orders, warranty
// commands and their log rows, and the error indicators.
namespace qxs::collector::testing {

inline constexpr qint64 kComandoGarantia = 42;        // the newest WAPPO command of conversation "conv-wappo"
inline constexpr qint64 kComandoGarantiaAntigo = 41;  // an older command of the same order
inline constexpr qint64 kComandoOutroProcesso = 50;   // an OSVSD command, conversation "conv-osvsd"

// Only inserts and clears nothing, so it is meant for one call on a database without these rows.
inline void semeiaBase(db::Connection &c) {
    const char *configuracao =
        "insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, VERSAO, TIPO_CONFIG) "
        "values (?, ?, ?, ?)";
    // Each row is service, method, version and type. The types cover C, F, N, an empty text and a
    // lower-case c, so tests can tell how each is treated.
    const QList<QStringList> metodos = {
        {"ShopData", "GetStock", "2.0.0.0", "C"},
        {"ShopData", "GetPrices", "2.1.0.0", "F"},
        {"ShopData", "Hidden", "9.9.9.9", "N"},
        {"ShopData", "Untyped", "8.8.8.8", ""},
        {"WorkshopOrder", "GetOrder", "1.0.0.0", "F"},
        {"WorkshopOrder", "UpdateOrder", "1.0.0.0", "F"},
        {"WorkshopOrder", "Calculate", "1.0.0.0", "F"},
        {"WorkshopOrder", "Subscription", "1.0.0.0", "F"},
        {"ClaimProcessing", "NewClaim", "1.0.0.0", "F"},
        {"ClaimProcessing", "Other", "1.0.0.0", "F"},
        {"CustomerVehicleData", "GetVehicle", "1.0.0.0", "c"},
        {"BusinessPartnerData", "GetPartner", "3.0.0.0", "N"},
    };
    for (const QStringList &m : metodos) c.execute(configuracao, {m[0], m[1], m[2], m[3]});

    // Dealer number 12345 leads to company 1 and branch 3, the pair both orders carry. A log row's
    // "DN12345C777" thus names this dealer and order 777.
    c.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('12345', 1, 3)");
    c.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS) values (1, 3, 777)");
    c.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS) values (1, 3, 778)");
    const char *log =
        "insert into QXS_LOG (ID_SERVICO, ID_REGISTRO, ID_DMS, CONVERSATION_ID, ID_COMANDO, TIPO_SERVICO) "
        "values (?, ?, ?, ?, ?, 'E')";
    // This row and the next differ only in the command, 41 and 42, so a search by conversation
    // "conv-wappo" finds two candidates. The type 'E' in the insert keeps the seeded rows out of
    // linhasChamada, which selects 'W'.
    c.execute(log, {"WarrantyProcessing -> Garantia", "PROCESSORDER", "DN12345C777", "conv-wappo",
                    kComandoGarantiaAntigo});
    c.execute(log, {"WarrantyProcessing -> Garantia", "PROCESSORDER", "DN12345C777", "conv-wappo",
                    kComandoGarantia});
    c.execute(log, {"WarrantyProcessing -> Garantia", "DELETEORDER", "DN12345C778", "conv-osvsd",
                    kComandoOutroProcesso});
    const char *comando = "insert into QXS_COMANDO (ID, PROCESSO, NUMERO_DN) values (?, ?, '12345')";
    // The IDs repeat those in the log rows, which is what ties a conversation to its command and
    // process.
    c.execute(comando, {kComandoGarantiaAntigo, "WAPPO"});
    c.execute(comando, {kComandoGarantia, "WAPPO"});
    c.execute(comando, {kComandoOutroProcesso, "OSVSD"});
    c.execute(
        "insert into QXS_PARAMETROS_SERVICO (ID, INDICATIVO_ERRO) values (1, '<ERRO_GARANTIA><REJEITADO>')");
}

// The collector's ini file for a database.
inline void escreveIni(const QString &path, const QString &tipo, const QString &banco,
                       const QString &extra = {}) {
    QFile ini(path);
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The extra text follows the USUARIO line, so it belongs to [CONEXAO] unless it opens a
    // section of its own, and it must bring its own line ends.
    ini.write(QStringLiteral("[CONEXAO]\r\nTIPO=%1\r\nBANCO=%2\r\nUSUARIO=SYSDBA\r\n%3")
                  .arg(tipo, banco, extra)
                  .toUtf8());
}

// The collector's own call rows (the seeded warranty rows are not theirs).
inline db::ResultSet linhasChamada(db::Connection &c) {
    // Callers that read by position depend on this column order: STATUS is at index 8, DATA_HORA
    // at 9.
    return c.query(
        "select ID_SERVICO, ID_REGISTRO, NUMERO_DN, ID_COMANDO, ID_DMS, CONVERSATION_ID, XML_RECEBIDO, "
        "XML_ENVIADO, STATUS, DATA_HORA from QXS_LOG where TIPO_SERVICO = 'W' order by DATA_HORA");
}

inline QString statusComando(db::Connection &c, qint64 id) {
    // The command must exist, because the first row is read without checking that there is one.
    return c.query("select STATUS from QXS_COMANDO where ID = ?", {id}).rows.at(0).at(0).toString();
}

// Every row of every table but QXS_LOG, as text.
inline QString fotografia(db::Connection &c) {
    QString texto;
    std::vector<schema::TableDef> tabelas = schema::dmsTables();
    for (const schema::TableDef &t : schema::integrationTables()) tabelas.push_back(t);
    for (const schema::TableDef &t : tabelas) {
        // The log is left out because the collector's calls add rows there, so two texts can be
        // equal although calls were logged in between.
        if (QString(t.name) == "QXS_LOG") continue;
        for (const auto &row : c.query(QStringLiteral("select * from %1").arg(t.name)).rows) {
            texto += t.name;
            // A row becomes the table name followed by "|" and the text of each value, one row per
            // line, so a difference shows which table it came from.
            for (const db::Value &v : row) texto += '|' + v.toString();
            texto += '\n';
        }
    }
    return texto;
}

}  // namespace qxs::collector::testing
