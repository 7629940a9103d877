// The seed's trigger catalogue and the dealer's subscriptions: a trigger that queues an order event sets a
// service's send flag to "N" only when the dealer's column of that service (ZKB_PARAMETRO.ENVIAR_*) is "A" or
// the letter of the event; any other value leaves the flag empty, and the queue row is written all the same.
// The Firebird texts run for real on a fresh database; the Oracle and SQL Server texts are read as text.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <optional>

#include "config_script/script_leitor.h"
#include "qstring_printer.h"
#include "schema_testing/test_database.h"

namespace qxs::setup {
namespace {

struct GatilhoSemente {
    QString nome, banco, comando;
};

QList<GatilhoSemente> gatilhosDaSemente() {
    QFile f(QStringLiteral(QXS_SEED));
    if (!f.open(QIODevice::ReadOnly)) return {};
    config::LeitorScript leitor(f.readAll());
    QList<GatilhoSemente> gatilhos;
    while (const auto item = leitor.proximo()) {
        if (item->tipo != config::ItemScript::Tipo::Insercao) continue;
        const config::Insercao i = config::SeparaInsercao(item->texto);
        if (i.tabela != QLatin1String("QXS_GATILHO")) continue;
        const auto valor = [&](const char *coluna) { return i.valores[i.colunas.indexOf(coluna)].texto; };
        gatilhos.append({valor("NOME"), valor("BANCO"), valor("COMANDO")});
    }
    return gatilhos;
}

const char *const kServicos[] = {"ORDERSERVICE", "PRAMELBOX", "ORDERSERVICEPARTS"};

class SementeGatilhosFirebird : public ::testing::Test {
protected:
    void SetUp() override {
        int instalados = 0;
        for (const GatilhoSemente &g : gatilhosDaSemente()) {
            if (g.banco != QLatin1String("F")) continue;
            QString texto = g.comando;
            conexao.execute(texto.remove(u'\r'));  // as the installer runs them
            ++instalados;
        }
        ASSERT_EQ(instalados, 8);
        conexao.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('99999', 1, 1)");
        conexao.execute("insert into FAT_CLIENTE (CLIENTE, NOME) values (77, 'Ana')");
        conexao.execute("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 555, 77)");
        conexao.execute("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, 555)");
        conexao.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS) values "
                        "(1, 1, 100, 555, 1)");
        conexao.execute("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO) values (1, 1, 555, 1)");
    }

    schema::testing::TestDatabase banco;
    db::Connection conexao = banco.connect();
};

TEST_F(SementeGatilhosFirebird, EachValueOfAServiceColumnAgainstEachEvent) {
    // The DMS changes that queue an order event, the trigger that answers each, and the event it queues;
    // %1 is a number not used before.
    const struct {
        const char *gatilho, *comando, *evento;
    } eventos[] = {
        {"QXSORD_OFIORDSER_TRG", "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, %1, 555)", "New"},
        {"QXSORD_OFIORDSER_TRG", "update OFI_ORDEM_SERVICO set SITUACAO_OS = %1 where NRO_OS = 100", "Update"},
        {"QXSORD_OFIATE_TRG", "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, %1)", "New"},
        {"QXSORD_OFIATE_TRG", "update OFI_ATENDIMENTO set CHASSI = 'V%1' where CONTATO = 555", "Update"},
        {"QXSORD_CACCON_TRG", "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO) values (1, 1, %1)", "Update"},
        {"QXSORD_CACCON_TRG", "update CAC_CONTATO set CLIENTE = 77 where CONTATO = 555", "Update"},
        {"QXSORD_FATCLI_TRG", "update FAT_CLIENTE set NOME = 'Ana %1' where CLIENTE = 77", "Update"},
        {"QXSORD_OFISOL_TRG", "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO) values (1, 1, 555, %1)", "Update"},
        {"QXSORD_OFISERSOL_TRG", "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                                 "NRO_LANCAMENTO) values (1, 1, 555, 1, %1)", "Update"},
    };
    const std::optional<QString> valores[] = {"A", "N", "U", "D", "C", "L", "0", "x", std::nullopt};
    int numero = 1000;
    for (const char *servico : kServicos) {
        for (const auto &valor : valores) {
            db::Params opcoes;
            for (const char *s : kServicos)
                opcoes.add(s == servico ? (valor ? db::Value(*valor) : db::Value()) : db::Value("0"));
            conexao.execute("update ZKB_PARAMETRO set ENVIAR_ORDERSERVICE = ?, ENVIAR_PRAMELBOX = ?, "
                            "ENVIAR_ORDERSERVICEPARTS = ?",
                            opcoes);
            for (const auto &e : eventos) {
                const QString caso = QStringLiteral("%1 = %2, %3 by %4")
                                         .arg(servico, valor.value_or("null"), e.evento, e.gatilho);
                conexao.execute("delete from QXS_ORDER_ENV");
                const QString comando = QString::fromLatin1(e.comando);
                conexao.execute(comando.contains(QLatin1String("%1")) ? comando.arg(++numero) : comando);
                const db::ResultSet linhas = conexao.query(
                    "select SUBJECT, ENVIADO_ORDERSERVICE, ENVIADO_PRAMELBOX, ENVIADO_ORDERSERVICEPARTS, NUMERO_DN "
                    "from QXS_ORDER_ENV");
                ASSERT_FALSE(linhas.rows.empty()) << caso.toStdString();  // the row is written all the same
                const bool envia = valor && (*valor == "A" || *valor == QString(QLatin1Char(e.evento[0])));
                for (const auto &linha : linhas.rows) {
                    EXPECT_EQ(linha[0].toString(), QLatin1String(e.evento)) << caso.toStdString();
                    EXPECT_EQ(linha[4].toString(), QLatin1String("99999")) << caso.toStdString();
                    for (int i = 0; i < 3; ++i) {
                        if (kServicos[i] == servico && envia)
                            EXPECT_EQ(linha[1 + i].toString(), QLatin1String("N")) << caso.toStdString();
                        else
                            EXPECT_TRUE(linha[1 + i].isNull())
                                << caso.toStdString() << ": " << kServicos[i] << " = " << linha[1 + i].toString().toStdString();
                    }
                }
            }
        }
    }
}

// The Oracle and SQL Server triggers that queue order events, read as text: each writes the event it
// raises into SUBJECT, and each service's flag from that service's own column.
TEST(SementeGatilhosTexto, EachKindsOrderTriggersReadTheDealersColumnOfEachService) {
    struct Forma {
        QString evento, letra;
    };
    const QMap<QString, Forma> formas{
        {"O", {"V_EVENTO", "SUBSTR(V_EVENTO, 1, 1)"}},
        {"S", {"@EVENTO", "LEFT(@EVENTO, 1)"}},
        {"F", {":EVENTO", "LEFT(:EVENTO, 1)"}},
    };
    int lidos = 0;
    for (const GatilhoSemente &g : gatilhosDaSemente()) {
        if (!g.comando.contains("INSERT INTO QXS_ORDER_ENV")) continue;
        ++lidos;
        const Forma forma = formas.value(g.banco);
        ASSERT_FALSE(forma.evento.isEmpty()) << g.banco.toStdString();
        const QString caso = g.nome + u' ' + g.banco;
        // Columns of the insert and the expressions of its select, split at the commas outside brackets.
        const QRegularExpressionMatch m =
            QRegularExpression(R"(INSERT INTO QXS_ORDER_ENV \(([^)]*)\)\r\n  SELECT (.*)\r\n)").match(g.comando);
        ASSERT_TRUE(m.hasMatch()) << caso.toStdString();
        const QStringList colunas = m.captured(1).split(QStringLiteral(", "));
        QStringList expressoes;
        int nivel = 0;
        QString atual;
        for (const QChar c : m.captured(2)) {
            if (c == u'(') ++nivel;
            if (c == u')') --nivel;
            if (c == u',' && nivel == 0) {
                expressoes << atual.trimmed();
                atual.clear();
            } else {
                atual += c;
            }
        }
        expressoes << atual.trimmed();
        ASSERT_EQ(colunas.size(), expressoes.size()) << caso.toStdString();
        EXPECT_EQ(expressoes[colunas.indexOf("SUBJECT")], forma.evento) << caso.toStdString();
        for (const char *servico : kServicos) {
            const QString coluna = QStringLiteral("ENVIADO_") + QLatin1String(servico);
            EXPECT_EQ(expressoes[colunas.indexOf(coluna)],
                      QStringLiteral("CASE WHEN Z.ENVIAR_%1 IN ('A', %2) THEN 'N' END").arg(servico, forma.letra))
                << caso.toStdString();
        }
        // An insert is a new order or attendance; every other change an update.
        const bool novo = g.nome == "QXSORD_OFIATE_TRG" || g.nome == "QXSORD_OFIORDSER_TRG";
        const QString declaracao = g.banco == "S"   ? QStringLiteral("DECLARE @EVENTO VARCHAR(6) = ")
                                   : g.banco == "O" ? QStringLiteral("V_EVENTO VARCHAR2(6) := 'Update';")
                                                    : QStringLiteral("DECLARE VARIABLE EVENTO VARCHAR(6) = 'Update';");
        const QString insercao =
            g.banco == "S"   ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM deleted) THEN 'Update' ELSE 'New' END;")
            : g.banco == "O" ? QStringLiteral("IF INSERTING THEN\r\n    V_EVENTO := 'New';\r\n  END IF;")
                             : QStringLiteral("IF (INSERTING) THEN EVENTO = 'New';");
        EXPECT_TRUE(g.comando.contains(declaracao)) << caso.toStdString();
        if (g.banco == "S")
            EXPECT_TRUE(g.comando.contains(declaracao + (novo ? insercao : QStringLiteral("'Update';"))))
                << caso.toStdString();
        else
            EXPECT_EQ(g.comando.contains(insercao), novo) << caso.toStdString();
    }
    EXPECT_EQ(lidos, 6 * 3);
}

// The trigger items at the end of the seed are the Oracle texts of the catalogue, as the export writes them.
TEST(SementeGatilhosTexto, TheTriggerItemsAreTheOracleRowsOfTheCatalogue) {
    QFile f(QStringLiteral(QXS_SEED));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    config::LeitorScript leitor(f.readAll());
    QStringList itens;
    while (const auto item = leitor.proximo())
        if (item->tipo == config::ItemScript::Tipo::Gatilho) itens << item->texto;
    QStringList oracle;
    for (const GatilhoSemente &g : gatilhosDaSemente())
        if (g.banco == "O") oracle << QStringLiteral("{TRIGGER}") + g.comando + QStringLiteral("%F$");
    EXPECT_EQ(itens, oracle);
}

}  // namespace
}  // namespace qxs::setup
