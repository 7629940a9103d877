// The listener pass through the real application server on the embedded database: commands queued with
// their queue row's marks, the waits for the sender (the test plays the sender in the pauses), the
// internal messages, the number generator and the records whose configuration is at fault.

#include <QFile>
#include <atomic>
#include <thread>

#include "envio_fixture.h"
#include "qstring_printer.h"
#include "rtl/convert.h"

namespace qxs::services::testing {
namespace {

// Only rows with FLAG 'N' are read and kMarca sets 'S', so a row that was marked is not queued
// again by a later pass. COMPLEMENTO is the alias the listener requires; the other columns can
// fill placeholders in the mark.
const QString kConsulta =
    QStringLiteral("select ID as COMPLEMENTO, EMPRESA, REVENDA, NOTA from FILA where FLAG = 'N' order by ID");
const QString kMarca = QStringLiteral("update FILA set FLAG = 'S' where ID = :COMPLEMENTO");

// Plays both sides of the listener on one thread. passa() runs a pass; whenever the module wants
// to wait it calls the pausa hook, which records the duration and runs aoEsperar, where the test
// acts as the sender. Nothing sleeps, so a full run of 60 waits costs no real time. The sender's
// helpers are public because the lambdas of OutcomeTable reach them through an Escuta reference,
// which protected access would not allow.
class Escuta : public Envio {
public:
    // The sender's side of one command, played by the test.
    void logComando(const QString &id, const QString &tipo, const QString &resposta) {
        executa("insert into QXS_LOG (ID_COMANDO, TIPO_SERVICO, NUMERO_DN, XML_RECEBIDO) values (:ID, :T, :DN, :R)",
                {ValorInteiro("ID", id.toLongLong()), ValorTexto("T", tipo), ValorTexto("DN", kDealer),
                 ValorTexto("R", resposta)});
    }
    void status(const QString &id, const QString &status) {
        executa("update QXS_COMANDO set STATUS = :S where ID = :ID",
                {ValorTexto("S", status), ValorInteiro("ID", id.toLongLong())});
    }
    void apagaComando(const QString &id) {
        executa("delete from QXS_COMANDO where ID = :ID", {ValorInteiro("ID", id.toLongLong())});
    }

protected:
    void SetUp() override {
        Envio::SetUp();
        // The fatal assertions of the base leave only its own SetUp(), so without this check the
        // tables below would be tried without a connection.
        if (HasFatalFailure()) return;
        executa(
            "create table FILA (ID integer, EMPRESA integer, REVENDA integer, NOTA varchar(40), FLAG char(1))");
        executa("create table MARCAS (TXT varchar(100), OUTRO varchar(10))");
        // Changes the parameter row that Envio::SetUp() inserted; user 12 is then the recipient
        // the message tests expect.
        executa("update QXS_PARAMETROS_SERVICO set USUARIOS_MENSAGEM = '12'");
        modulo = criaModulo();
        modulo->Escuta.pausa = [this](std::chrono::milliseconds duracao) {
            pausas.append(duracao);
            if (aoEsperar) aoEsperar();
        };
        // The flag is read at each call, so a test can ask for a stop in the middle of a pass.
        modulo->Escuta.paraSolicitada = [this] { return parar; };
    }
    // Both ends are included: fila(1, 3) inserts the rows 1, 2 and 3.
    void fila(int de, int ate, const QString &nota = QStringLiteral("n")) {
        for (int i = de; i <= ate; ++i)
            executa("insert into FILA (ID, EMPRESA, REVENDA, NOTA, FLAG) values (:ID, 1, 1, :NOTA, 'N')",
                    {ValorInteiro("ID", i), ValorTexto("NOTA", nota)});
    }
    // The sender answers every pending command with a status.
    void responde(const QString &status = QStringLiteral("S")) {
        // The status is captured by value because the lambda runs during later waits, when the
        // parameter no longer exists.
        aoEsperar = [this, status] {
            executa("update QXS_COMANDO set STATUS = :S where STATUS is null", {ValorTexto("S", status)});
        };
    }
    // Numbers are drawn in rising order, so during a wait the highest ID is the command being
    // waited for. With no commands, max(ID) is NULL and the result is "null".
    QString ultimoComando() { return linhas("select max(ID) from QXS_COMANDO").value(0); }
    QStringList mensagens() {
        return linhas("select USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO from GER_MENSAGEM");
    }
    QStringList comandos() {
        return linhas("select PROCESSO, COMPLEMENTO_SQL, NUMERO_DN from QXS_COMANDO order by ID");
    }
    QStringList marcados() { return linhas("select ID from FILA where FLAG = 'S' order by ID"); }
    // The mark comes first here, the reverse of Procura_Envia_OS, so that a test can change it and
    // keep the default query.
    bool passa(const QString &marca = kMarca, const QString &consulta = kConsulta) {
        return modulo->Procura_Envia_OS(consulta, marca, kProcesso);
    }

    // As a member of the derived class it is destroyed before the base's connection, on which it
    // was built.
    std::unique_ptr<TdmSvColExp> modulo;
    QList<std::chrono::milliseconds> pausas;
    std::function<void()> aoEsperar;
    bool parar = false;
};

TEST_F(Escuta, TwelveRowsGiveNineCommandsThenThreeEachMarkedWithItsCommand) {
    fila(1, 12);
    // Every monitor write of the listener records how many commands stood queued at that moment.
    executa("create table SINAIS (COMANDOS integer)");
    // The trigger runs inside the monitor write itself, so SINAIS shows how far the queue had come
    // at that moment, which a query after the pass could no longer tell.
    executa(
        "create trigger T_SINAIS for QXS_MONITOR after insert or update as begin if (new.SERVICO = 'Monitor "
        "qxs_comando') then insert into SINAIS select count(*) from QXS_COMANDO; end");
    QStringList invariantes;
    // Each entry is "commands/marked rows" as seen during a wait. Equal numbers rising by one show
    // that a row's command and mark are both in place before the wait, and that the next row is
    // not touched until the wait is over.
    aoEsperar = [&] {
        invariantes.append(linhas("select count(*) from QXS_COMANDO").value(0) + "/" +
                           linhas("select count(*) from FILA where FLAG = 'S'").value(0));
        executa("update QXS_COMANDO set STATUS = 'S' where STATUS is null");
    };
    EXPECT_TRUE(passa());
    // One pass stops after nine rows although twelve are waiting; the next pass takes the other
    // three.
    EXPECT_EQ(marcados(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // The monitor is written at every third row, before that row's own command is queued: rows 3,
    // 6 and 9 find 2, 5 and 8 commands.
    EXPECT_EQ(linhas("select COMANDOS from SINAIS"), QStringList({"2", "5", "8"}));
    EXPECT_EQ(invariantes, QStringList({"1/1", "2/2", "3/3", "4/4", "5/5", "6/6", "7/7", "8/8", "9/9"}));
    EXPECT_TRUE(passa());
    EXPECT_EQ(marcados().size(), 12);
    // The second pass's third row refreshes them again.
    EXPECT_EQ(linhas("select COMANDOS from SINAIS"), QStringList({"2", "5", "8", "11"}));
    QStringList esperados;
    for (int i = 1; i <= 12; ++i) esperados.append(kProcesso + "|" + QString::number(i) + "|" + kDealer);
    EXPECT_EQ(comandos(), esperados);
    // Lowest 1, highest 12 and 12 distinct values mean that no number was skipped or used twice
    // across the two passes.
    EXPECT_EQ(linhas("select min(ID), max(ID), count(distinct ID) from QXS_COMANDO").value(0), "1|12|12");
    EXPECT_EQ(linhas("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1 and "
                     "NUMERADOR = 'ID' and TABELA = 'QXS_COMANDO'"),
              QStringList({"13"}));
    EXPECT_FALSE(passa());  // nothing left
}

TEST_F(Escuta, MarkStatementsAndPlaceholdersThroughTheServer) {
    // Each case pairs a mark with the rows it must leave in MARCAS. A placeholder takes the row's
    // column, and a name with no column becomes -1. This holds inside quotes too, so 'HH24:MI'
    // turns into 'HH24-1'. The apostrophe of O'Brien must survive both as a value of its own and
    // within a literal. "##" separates statements; an empty piece or the trailing "xyz" causes no
    // error, and a blank mark still lets the pass succeed.
    const struct {
        QString marca;
        QStringList marcas;
    } casos[] = {
        {"insert into MARCAS (TXT) values (:COMPLEMENTO)", {"1|null"}},
        {"insert into MARCAS (TXT, OUTRO) values (:EMPRESA, 'x')", {"1|x"}},
        {"insert into MARCAS (TXT) select NOTA from FILA where ID = :COMPLEMENTO", {"O'Brien|null"}},
        {"insert into MARCAS (TXT) values (:NADA)", {"-1|null"}},
        {"insert into MARCAS (TXT) values ('HH24:MI')", {"HH24-1|null"}},
        {"insert into MARCAS (TXT) values (:NOTA)##insert into MARCAS (TXT) values ('x:NOTA')",
         {"O'Brien|null", "xO'Brien|null"}},
        {"insert into MARCAS (TXT) values ('A')####insert into MARCAS (TXT) values ('B')",
         {"A|null", "B|null"}},
        {"insert into MARCAS (TXT) values ('A')##insert into MARCAS (TXT) values ('B')##xyz",
         {"A|null", "B|null"}},
        {"   ", {}},
    };
    responde();
    for (const auto &c : casos) {
        executa("delete from MARCAS");
        // These marks leave FLAG at 'N', so without this delete the rows of earlier cases would be
        // queued again.
        executa("delete from FILA");
        fila(1, 1, "O'Brien");
        EXPECT_TRUE(passa(c.marca)) << c.marca.toStdString();
        EXPECT_EQ(linhas("select TXT, OUTRO from MARCAS"), c.marcas) << c.marca.toStdString();
    }
    // Commands are not cleared between the cases, so one for each case means that every mark, even
    // the blank one, went with exactly one command.
    EXPECT_EQ(comandos().size(), int(std::size(casos)));
}

TEST_F(Escuta, AFailingMarkQueuesNothingAndTheFixedMarkQueuesTheRowOnce) {
    fila(1, 2);
    responde();
    try {
        // The first statement is valid and the second names a table that does not exist, so the
        // pass fails after part of the mark has already run.
        passa("update FILA set FLAG = 'S' where ID = :COMPLEMENTO##update NAO_EXISTE set X = 1");
        ADD_FAILURE() << "no error";
    } catch (const ErroConfiguracaoEscuta &erro) {
        const QString texto = QString::fromStdString(erro.what());
        EXPECT_TRUE(texto.startsWith("Processo [" + kProcesso + "] ")) << erro.what();
        EXPECT_TRUE(texto.contains("NAO_EXISTE")) << erro.what();
    }
    // No command and no marked row: the valid first statement was undone together with the rest.
    // No pause either, as the error came before any wait.
    EXPECT_TRUE(comandos().isEmpty());
    EXPECT_TRUE(marcados().isEmpty());
    EXPECT_TRUE(pausas.isEmpty());
    // Since the failure left both rows at 'N', the corrected mark queues each of them once, and
    // the pass after it finds nothing.
    EXPECT_TRUE(passa());
    EXPECT_EQ(marcados(), QStringList({"1", "2"}));
    EXPECT_EQ(comandos().size(), 2);
    EXPECT_FALSE(passa());
    EXPECT_EQ(comandos().size(), 2);
}

TEST_F(Escuta, OutcomeTable) {
    // The command's id is known only after the pass, so "%1" stays in the table and is replaced
    // when the expected row is built.
    const QString erro = kMensagemErroIntegracao + "%1]";
    // Rows of type "C" are the sender's and rows of type "W" the collector's, which must not count
    // as an answer. With a "C" row, only status S and a non-empty answer without the indicator
    // gives no message. Without one, E gives the integration error, while S and R give
    // kMensagemSemResposta. A command that stays pending or disappears gives kMensagemSemServico.
    const struct {
        const char *nome;
        std::function<void(Escuta &, const QString &)> remetente;
        QString mensagem;  // %1: the command's id; empty: none
    } casos[] = {
        {"S with a clean answer",
         [](Escuta &t, const QString &id) {
             t.logComando(id, "C", "<MESSAGE>ok</MESSAGE>");
             t.status(id, "S");
         },
         {}},
        {"S with an empty answer",
         [](Escuta &t, const QString &id) {
             t.logComando(id, "C", "");
             t.status(id, "S");
         },
         erro},
        {"E with an indicator",
         [](Escuta &t, const QString &id) {
             t.logComando(id, "C", "<EXCEPTION><ERROR>x</ERROR></EXCEPTION>");
             t.status(id, "E");
         },
         erro},
        {"E with a clean answer",
         [](Escuta &t, const QString &id) {
             t.logComando(id, "C", "<MESSAGE>ok</MESSAGE>");
             t.status(id, "E");
         },
         erro},
        {"E without a row", [](Escuta &t, const QString &id) { t.status(id, "E"); }, erro},
        {"S without a row", [](Escuta &t, const QString &id) { t.status(id, "S"); }, kMensagemSemResposta},
        {"R without a row", [](Escuta &t, const QString &id) { t.status(id, "R"); }, kMensagemSemResposta},
        {"a collector row with the same ID_COMANDO",
         [](Escuta &t, const QString &id) {
             t.logComando(id, "W", "<MESSAGE>ok</MESSAGE>");
             t.status(id, "S");
         },
         kMensagemSemResposta},
        {"the sender's row beside a collector row with an indicator",
         [](Escuta &t, const QString &id) {
             t.logComando(id, "W", "<EXCEPTION><ERROR>x</ERROR></EXCEPTION>");
             t.logComando(id, "C", "<MESSAGE>ok</MESSAGE>");
             t.status(id, "S");
         },
         {}},
        {"still pending", [](Escuta &, const QString &) {}, kMensagemSemServico},
        {"the command row deleted",
         [](Escuta &t, const QString &id) { t.apagaComando(id); },
         kMensagemSemServico},
    };
    for (const auto &c : casos) {
        // Messages, log rows and pauses are compared as whole sets, so each case has to start
        // without those of the one before.
        executa("delete from GER_MENSAGEM");
        executa("delete from QXS_LOG");
        pausas.clear();
        executa("delete from FILA");
        fila(1, 1);
        // The id is looked up during the wait, when the command has just been queued. Capturing c
        // by reference is enough because the pass ends within this iteration.
        aoEsperar = [this, &c] { c.remetente(*this, ultimoComando()); };
        EXPECT_TRUE(passa()) << c.nome;
        const QString id = ultimoComando();
        // The row reads origin user 0, recipient 12, subject, text and situation "N".
        const QStringList esperado =
            c.mensagem.isEmpty()
                ? QStringList()
                : QStringList({"0|12|ERRO INTEGRACAO ZK|" + QString(c.mensagem).replace("%1", id) + "|N"});
        EXPECT_EQ(mensagens(), esperado) << c.nome;
        // A pending command is read 61 times: once and after each of the 60 waits.
        EXPECT_EQ(pausas.size(), QString(c.nome) == "still pending" ? 60 : 1) << c.nome;
    }
}

TEST_F(Escuta, RecipientsOfTheMessages) {
    // The list of users is split at the commas and spaces are ignored, so "12, 15" gives two
    // messages; "x" is not a number and goes to user 0. A query without EMPRESA and REVENDA gives
    // no message at all, and the case in which their names are written does not matter.
    const struct {
        QString usuarios;
        QString consulta;
        QStringList destinos;
    } casos[] = {
        {"12, 15", kConsulta, {"12", "15"}},
        {"x", kConsulta, {"0"}},
        {"12", "select ID as COMPLEMENTO, NOTA from FILA where FLAG = 'N'", {}},
        {"12", "select ID as COMPLEMENTO, empresa, Revenda from FILA where FLAG = 'N'", {"12"}},
    };
    for (const auto &c : casos) {
        executa("delete from GER_MENSAGEM");
        executa("delete from FILA");
        fila(1, 1);
        executa("update QXS_PARAMETROS_SERVICO set USUARIOS_MENSAGEM = :U", {ValorTexto("U", c.usuarios)});
        // Status S with no row in QXS_LOG is the outcome that produces a message, so every case
        // has one to address.
        responde();
        EXPECT_TRUE(passa(kMarca, c.consulta)) << c.usuarios.toStdString();
        EXPECT_EQ(linhas("select USUARIO_DESTINO from GER_MENSAGEM order by USUARIO_DESTINO"), c.destinos)
            << c.usuarios.toStdString();
    }
}

TEST_F(Escuta, TheGeneratorCreatesItsRowAndDrawsInTurn) {
    // The first draw finds no row, creates it and returns 1. The third argument is the step: with
    // 1 the stored next number becomes 2, and with 5 further down the draws give 1 and then 6.
    EXPECT_EQ(modulo->BuscaProximoNumero(1, 1, 1, "ID", "QXS_COMANDO"), 1);
    EXPECT_EQ(linhas("select EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO from GER_NUMERADOR"),
              QStringList({"1|1|ID|QXS_COMANDO|2"}));
    EXPECT_EQ(modulo->BuscaProximoNumero(1, 1, 1, "ID", "QXS_COMANDO"), 2);
    EXPECT_EQ(modulo->BuscaProximoNumero(2, 1, 5, "ID", "QXS_COMANDO"), 1);
    EXPECT_EQ(modulo->BuscaProximoNumero(2, 1, 5, "ID", "QXS_COMANDO"), 6);
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Escuta, TwoSessionsDrawDistinctNumbersAtOnce) {
    // The row exists beforehand, so the two sessions compete over updating it and not over
    // creating it.
    executa("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (1, 1, "
            "'ID', 'QXS_COMANDO', 1)");
    QList<qint64> numeros[2];
    QString falhas[2];
    std::atomic<int> prontos{0};
    // Each thread has its own connection and module and writes only to its own index of numeros
    // and falhas, which are read after the joins, so no lock is needed. An exception leaving a
    // thread's function would end the process, so its text is kept and checked later.
    auto desenha = [&](int i) {
        try {
            client::TdmConexaoQxSZK propria(opcoes());
            if (!propria.TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                         .pDataBase = client::kTipoDataSnap,
                                         .pPorta = QString::number(servidor.porta())}))
                throw std::runtime_error(propria.sPbMensagem.toStdString());
            TdmSvColExp motor(propria);
            // A draw that met the other's update conflicts and tries again after a tenth of the real wait.
            motor.Escuta.pausa = [](std::chrono::milliseconds espera) { std::this_thread::sleep_for(espera / 10); };
            // Both threads wait here until the other is connected too, so that their draws
            // overlap.
            ++prontos;
            while (prontos < 2) std::this_thread::yield();
            for (int n = 0; n < 50; ++n) numeros[i].append(motor.BuscaProximoNumero(1, 1, 1, "ID", "QXS_COMANDO"));
        } catch (const std::exception &erro) {
            falhas[i] = QString::fromStdString(erro.what());
        }
    };
    std::thread a(desenha, 0);
    std::thread b(desenha, 1);
    a.join();
    b.join();
    EXPECT_TRUE(falhas[0].isEmpty()) << falhas[0].toStdString();
    EXPECT_TRUE(falhas[1].isEmpty()) << falhas[1].toStdString();
    QSet<qint64> todos;
    for (const auto &lista : numeros)
        for (qint64 n : lista) todos.insert(n);
    // Two sessions with 50 draws each must give 100 different numbers. Starting from 1, the stored
    // next number ends at 101, so none was lost to a conflict either.
    EXPECT_EQ(todos.size(), 100);
    EXPECT_EQ(linhas("select PROXIMO_NUMERO from GER_NUMERADOR"), QStringList({"101"}));
}

TEST_F(Escuta, ARefusedUpdateGivesTheErrorAfterTenTriesWithNoTransactionLeftOpen) {
    executa("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (1, 1, "
            "'ID', 'QXS_COMANDO', 7)");
    executa("create exception E_NUMERADOR 'numerador recusado'");
    // The trigger refuses every update of the row, so each try fails in the same way and the
    // retries run out.
    executa("create trigger T_NUMERADOR for GER_NUMERADOR before update as begin exception E_NUMERADOR; end");
    try {
        modulo->BuscaProximoNumero(1, 1, 1, "ID", "QXS_COMANDO");
        // The specific type is caught first because the handler for std::exception would take it
        // as well, and the two must be told apart: a generator error does not belong to the
        // record's configuration.
        ADD_FAILURE() << "no error";
    } catch (const ErroConfiguracaoEscuta &) {
        ADD_FAILURE() << "a generator error is not the record's";
    } catch (const std::exception &erro) {
        EXPECT_EQ(QString::fromStdString(erro.what()), kErroGerarNumero);
    }
    EXPECT_EQ(pausas.size(), 9);  // between the ten tries
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_EQ(linhas("select PROXIMO_NUMERO from GER_NUMERADOR"), QStringList({"7"}));
    // The pass raises the same error and queues nothing.
    fila(1, 1);
    // The number is needed before a command can be queued, so the row stays unmarked and can be
    // picked up by a later pass.
    EXPECT_THROW(passa(), std::runtime_error);
    EXPECT_TRUE(comandos().isEmpty());
    EXPECT_TRUE(marcados().isEmpty());
}

TEST_F(Escuta, QueriesThatAreTooShortRefusedOrWithoutComplemento) {
    // This single row has to stay at 'N' through all the failing queries, since the last pass of
    // the test must still find it.
    fila(1, 1);
    responde();
    // "12345xxxxx" has 10 characters: not run (it would fail).
    EXPECT_FALSE(modulo->Procura_Envia_OS("<!DN>xxxxx", kMarca, kProcesso));
    try {
        passa(kMarca, "select ID as COMPLEMENTO from NAO_EXISTE");
        ADD_FAILURE() << "no error";
    } catch (const ErroConfiguracaoEscuta &erro) {
        EXPECT_TRUE(QString::fromStdString(erro.what()).contains("NAO_EXISTE")) << erro.what();
    }
    try {
        // The query itself is valid; what is wrong is that no column is called COMPLEMENTO, and
        // the error has to name it.
        passa(kMarca, "select ID, EMPRESA, REVENDA from FILA where FLAG = 'N'");
        ADD_FAILURE() << "no error";
    } catch (const ErroConfiguracaoEscuta &erro) {
        EXPECT_TRUE(QString::fromStdString(erro.what()).contains("COMPLEMENTO")) << erro.what();
    }
    EXPECT_TRUE(comandos().isEmpty());
    EXPECT_TRUE(marcados().isEmpty());
    // The number was taken before the missing column showed.
    EXPECT_EQ(linhas("select PROXIMO_NUMERO from GER_NUMERADOR"), QStringList({"2"}));
    // The dealer number stands for "<!DN>".
    executa("alter table FILA add DN varchar(5)");
    executa("update FILA set DN = :DN", {ValorTexto("DN", kDealer)});
    // The quotes belong to the query and only the mark inside them is replaced, so the condition
    // becomes DN = '12345'.
    EXPECT_TRUE(passa(kMarca, "select ID as COMPLEMENTO from FILA where FLAG = 'N' and DN = '<!DN>'"));
    EXPECT_EQ(marcados(), QStringList({"1"}));
}

TEST_F(Escuta, AStopDuringAWaitEndsThePassWithoutAMessage) {
    fila(1, 3);
    // The stop is asked for during the first wait, when row 1 already has its command and its
    // mark. The pass still returns true, rows 2 and 3 are left for later, and the unanswered
    // command raises no message.
    aoEsperar = [this] { parar = true; };
    EXPECT_TRUE(passa());
    EXPECT_EQ(comandos().size(), 1);
    EXPECT_EQ(marcados(), QStringList({"1"}));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(pausas.size(), 1);
}

TEST_F(Escuta, ADealerNumberIsAskedForWhenTheModuleHasNone) {
    fila(1, 1);
    responde();
    modulo->sPbNumeroDN.clear();
    // With neither a number nor a hook to ask for one the pass throws. It queues nothing and
    // leaves the row at 'N', which is why the next pass finds the row and the final query shows a
    // single command.
    EXPECT_THROW(passa(), std::runtime_error);
    modulo->Escuta.pedeNumeroDN = [] { return QStringLiteral("54321"); };
    EXPECT_TRUE(passa());
    EXPECT_EQ(linhas("select NUMERO_DN from QXS_COMANDO"), QStringList({"54321"}));
}

}  // namespace
}  // namespace qxs::services::testing
