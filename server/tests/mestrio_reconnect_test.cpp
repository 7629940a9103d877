// Sessions of the application server on a database reached through a Firebird server that is killed, or
// stopped cleanly, and started again while the sessions stay open.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCborArray>

#include "mestrio_fixture.h"
#include "schema_testing/test_database.h"
#include "server/server_secrets.h"
#include "server/session_database.h"
#include "settings/registry.h"

namespace qxs::server::testing {
namespace {

const QString kConta = QStringLiteral("select count(*) from QXS_PROCESSOS");

class Sessao {
public:
    explicit Sessao(const rpc::ClientOptions &opcoes) : cliente_(opcoes) {}
    QCborValue chama(const QString &metodo, const QCborArray &argumentos = {}) {
        return cliente_.chama(metodo, argumentos);
    }
    bool conecta(bool abre = true) { return chama("ConectaBanco", {abre}).toBool(); }
    qint64 conta() { return chama("ExecutaSQLInteger", {kConta}).toInteger(); }
    bool dml(const QString &sql) { return chama("ExecutaDML", {sql, false}).toBool(); }
    QString erro() { return chama("GetMensagemErro").toString(); }
    // The count by a session whose connection may have been found lost while it was idle (its pause let
    // go of what the connection held, which asked the database) or not: then its first statement meets
    // the loss and reports it with the driver's message, and the next one runs on a new connection.
    qint64 contaDepoisDaVolta() {
        const qint64 primeira = conta();
        if (primeira != -1) return primeira;
        EXPECT_FALSE(erro().isEmpty()) << "a failure without a message";
        return conta();
    }

private:
    ClienteConexao cliente_;
};

// The database's attachments other than the asking one.
qint64 outrasConexoes(const schema::testing::ServedTestDatabase &banco) {
    db::Connection conexao = banco.connect();
    return conexao
        .query("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and "
               "MON$REMOTE_PROTOCOL is not null")
        .rows.at(0)
        .at(0)
        .toInt();
}

// The server's settings for the database of that Firebird server, and the fixture's options to serve it.
OpcoesServidor servidorDoBanco(const schema::testing::ServedTestDatabase &banco) {
    gravaSegredosDeTeste();
    settings::Registry r(settings::Hive::Machine);
    r.writeString(kChaveMestrio, kValorUsuarioSysdba, "SYSDBA");
    r.writeSecret(kChaveMestrio, kValorSenhaSysdba, banco.password());
    OpcoesServidor opcoes;
    opcoes.banco = banco.name();
    return opcoes;
}

enum class Parada { Morto, Parado };

class MestrioReconnect : public ::testing::TestWithParam<Parada> {
protected:
    MestrioReconnect() : servidor(std::make_unique<ServidorMestrio>(servidorDoBanco(banco))) {}

    void paraBanco() {
        if (GetParam() == Parada::Morto)
            banco.server().kill();
        else
            banco.server().stop();
    }
    void iniciaBanco() {
        const quint16 porta = banco.server().port();
        banco.server().start();
        ASSERT_EQ(banco.server().port(), porta) << "the database server came back on another port";
    }

    schema::testing::ServedTestDatabase banco;
    std::unique_ptr<ServidorMestrio> servidor;
};

TEST_P(MestrioReconnect, OldSessionsWorkAgainOnceTheDatabaseServerIsBack) {
    ASSERT_TRUE(servidor->iniciou()) << servidor->log().toStdString();
    Sessao ociosa(servidor->opcoesCliente("Envidor"));
    Sessao ativa(servidor->opcoesCliente("Escutor"));
    Sessao emTransacao(servidor->opcoesCliente("Ajustor"));
    Sessao reconecta(servidor->opcoesCliente("Vigilo"));
    for (Sessao *s : {&ociosa, &ativa, &emTransacao, &reconecta}) {
        ASSERT_TRUE(s->conecta()) << s->erro().toStdString();
        ASSERT_EQ(s->conta(), 0) << s->erro().toStdString();
    }
    ASSERT_TRUE(emTransacao.chama("IniciaTransacao").toBool()) << emTransacao.erro().toStdString();
    ASSERT_TRUE(emTransacao.dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'X')"));

    paraBanco();
    // While the database is away its sessions say so: a failure with the driver's message, and the truth
    // from ConectaBanco.
    EXPECT_EQ(ativa.conta(), -1);
    EXPECT_FALSE(ativa.erro().isEmpty());
    EXPECT_FALSE(ativa.conecta());
    EXPECT_FALSE(ativa.erro().isEmpty());
    iniciaBanco();

    // The session that met the failure opens its connection again at its next statement.
    EXPECT_EQ(ativa.conta(), 0) << ativa.erro().toStdString();
    // An idle session works again at once or after one failure that says why.
    EXPECT_EQ(ociosa.contaDepoisDaVolta(), 0) << ociosa.erro().toStdString();
    // ConectaBanco finds the dead connection and opens a new one.
    EXPECT_TRUE(reconecta.conecta()) << reconecta.erro().toStdString();
    EXPECT_EQ(reconecta.conta(), 0) << reconecta.erro().toStdString();

    // The transaction went with the connection: its later statements do not run one by one outside it
    // until the client ends it; the rollback ends it and the session goes on.
    EXPECT_FALSE(emTransacao.dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('PMBAT', 'Y')"));
    EXPECT_FALSE(emTransacao.erro().isEmpty());
    EXPECT_TRUE(emTransacao.chama("EmTransacao").toBool());
    EXPECT_FALSE(emTransacao.dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('PMBAT', 'Y')"));
    EXPECT_EQ(emTransacao.erro(), QString::fromUtf8(kTextoTransacaoPerdida));
    EXPECT_TRUE(emTransacao.chama("RollbackTransacao").toBool());
    EXPECT_FALSE(emTransacao.chama("EmTransacao").toBool());
    EXPECT_EQ(emTransacao.conta(), 0) << emTransacao.erro().toStdString();
    EXPECT_EQ(ativa.conta(), 0);
}

TEST_P(MestrioReconnect, ACommitOfATransactionLostWithItsConnectionFails) {
    ASSERT_TRUE(servidor->iniciou()) << servidor->log().toStdString();
    Sessao sessao(servidor->opcoesCliente("Ajustor"));
    ASSERT_TRUE(sessao.conecta()) << sessao.erro().toStdString();
    ASSERT_TRUE(sessao.chama("IniciaTransacao").toBool()) << sessao.erro().toStdString();
    ASSERT_TRUE(sessao.dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'X')"));
    paraBanco();
    iniciaBanco();
    EXPECT_FALSE(sessao.dml("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('PMBAT', 'Y')"));
    EXPECT_FALSE(sessao.chama("ComitaTransacao").toBool());
    EXPECT_EQ(sessao.erro(), QString::fromUtf8(kTextoTransacaoPerdida));
    EXPECT_FALSE(sessao.chama("EmTransacao").toBool());
    EXPECT_EQ(sessao.conta(), 0) << sessao.erro().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Banco, MestrioReconnect, ::testing::Values(Parada::Morto, Parada::Parado),
                         [](const auto &info) {
                             return std::string(info.param == Parada::Morto ? "Killed" : "StoppedCleanly");
                         });

TEST(MestrioConectaBanco, FalseClosesTheSessionsConnection) {
    schema::testing::ServedTestDatabase banco;
    ServidorMestrio servidor(servidorDoBanco(banco));
    ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
    Sessao sessao(servidor.opcoesCliente("Ajustor"));
    ASSERT_TRUE(sessao.conecta()) << sessao.erro().toStdString();
    ASSERT_EQ(sessao.conta(), 0);
    EXPECT_EQ(outrasConexoes(banco), 1);
    EXPECT_TRUE(sessao.conecta(false));
    EXPECT_EQ(outrasConexoes(banco), 0);
    // The next statement opens it again.
    EXPECT_EQ(sessao.conta(), 0) << sessao.erro().toStdString();
    EXPECT_EQ(outrasConexoes(banco), 1);
}

}  // namespace
}  // namespace qxs::server::testing
