// The connection module against a recording server on 127.0.0.1: what it sends when it connects, how it
// reports a connection that fails, and what its own operations send or leave out.

#include <gtest/gtest.h>

#include <QTcpSocket>

#include "client/conexao_qxszk.h"
#include "dataset/packet.h"
#include "impressao_qt.h"
#include "rpc/errors.h"
#include "rpc/values.h"
#include "rtl/clock.h"
#include "servidor_falso.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"
#include "utility/dialogs.h"

namespace qxs::client {
namespace {

using testing::ServidorFalso;

// The dialogs shown while it lives.
struct DialogosVistos {
    QStringList textos;
    // The lambda appends to textos through this, so textos has to be declared first and the object
    // must not be copied or moved. Each dialog gets its default answer at once.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &dialogo) {
        textos.append(dialogo.texto);
        return dialogo.padrao;
    }};
};

// Fixes the computer name and the address, so the properties sent can be compared exactly on any
// machine. Dialogs for connection errors stay at the default, which the service test below shows
// to be off.
OpcoesConexaoQxSZK opcoesDeTeste(const QString &executavel = QStringLiteral("Ajustor")) {
    OpcoesConexaoQxSZK opcoes;
    opcoes.par = {testing::kUsuarioTeste, testing::kSenhaTeste};
    opcoes.ip = {[] { return QStringLiteral("10.0.0.9"); }, std::chrono::milliseconds(1000), QString()};
    opcoes.nomeExecutavel = executavel;
    opcoes.nomeComputador = QStringLiteral("estacao-07");
    return opcoes;
}

// Host, user and password are filled with values that must not matter: the session is expected to
// open for QORV, the user of the pair in the options, and not for vesk.
ArgumentosConexao argumentosPara(quint16 porta, const QString &tipo = kTipoDataSnap) {
    return {.pBanco = QStringLiteral("127.0.0.1"),
            .pHost = QStringLiteral("ignorado"),
            .pDataBase = tipo,
            .pUsuario = QStringLiteral("vesk"),
            .pSenha = QStringLiteral("ignorada"),
            .pPorta = QString::number(porta)};
}

// Keeps just the names, in the order the server recorded them, so a test can compare a whole
// sequence of calls at once.
QStringList metodos(const QList<testing::ChamadaRegistrada> &chamadas) {
    QStringList nomes;
    for (const auto &chamada : chamadas) nomes.append(chamada.metodo);
    return nomes;
}

TEST(ConexaoQxSZK, ConnectsWithThePairAndTheFiveClientPropertiesThenAsksForTheDatabase) {
    ServidorFalso servidor;
    servidor.respondeCom("TdmConexaoMestrio.RetornaBanco", "INTERBASE");
    servidor.respondeCom("TdmConexaoMestrio.RetornaDatabase", "/dados/qxs.fdb");
    // The clock must be fixed before the connect, because the module reads it then. Both dates
    // expected below, 17/12/2026 with 09:05:03 and without a time, come from this moment.
    const rtl::ScopedClock relogio([] { return rtl::encodeDateTime(2026, 12, 17, 9, 5, 3, 0); });
    TdmConexaoQxSZK modulo(opcoesDeTeste());

    ASSERT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));

    const QList<rpc::SessionInfo> sessoes = servidor.sessoes();
    ASSERT_EQ(sessoes.size(), 1);
    EXPECT_EQ(sessoes[0].user, "QORV");
    const rpc::ClientProperties esperadas{{"client_computer", "estacao-07"},
                                          {"client_currentuser", "Ajustor"},
                                          {"client_ip", "10.0.0.9"},
                                          {"client_horaconexao", "17/12/2026 09:05:03"},
                                          {"client_datacompila", "17/12/2026"}};
    rpc::ClientProperties recebidas = sessoes[0].properties;
    // The session's id is taken out of the copy, so the comparison covers exactly the five
    // properties of the client and would also notice an additional one.
    recebidas.remove(rpc::kIdSession);
    EXPECT_EQ(recebidas, esperadas);
    // The order is part of the check: the server is told to connect to its database before it is
    // asked for the kind and the path.
    EXPECT_EQ(metodos(servidor.chamadas()),
              QStringList({"TdmConexaoMestrio.ConectaBanco", "TdmConexaoMestrio.RetornaBanco",
                           "TdmConexaoMestrio.RetornaDatabase"}));
    EXPECT_EQ(servidor.chamadas()[0].valores, QCborArray({true}));
    EXPECT_EQ(modulo.sPbBancoRemoto, "INTERBASE");
    EXPECT_EQ(modulo.sPbDatabaseRemoto, "/dados/qxs.fdb");
}

TEST(ConexaoQxSZK, AnExecutableWithoutANameIsAnUnknownUser) {
    ServidorFalso servidor;
    TdmConexaoQxSZK modulo(opcoesDeTeste(QString()));
    ASSERT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));
    // value(0) gives an empty session if none was recorded, so the check fails cleanly and doesn't
    // read past the end of the list.
    EXPECT_EQ(servidor.sessoes().value(0).property("client_currentuser"), "Usuário desconhecido");
}

TEST(ConexaoQxSZK, TheConnectAnswerOfConectaBancoIsNotLookedAt) {
    ServidorFalso servidor;
    // The server says that its database didn't connect, and the module still answers true. A
    // caller learns of it from the first statement that fails.
    servidor.respondeCom("TdmConexaoMestrio.ConectaBanco", false);
    TdmConexaoQxSZK modulo(opcoesDeTeste());
    EXPECT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));
}

TEST(ConexaoQxSZK, AConnectThatFailsShowsOneDialogInAWindowedProgramAndAnswersFalseWithTheProxyRefusal) {
    struct Caso {
        const char *nome;
        bool parErrado;
        QString classe;
    };
    // The two cases fail at different stages, hence the two class names: nothing answers on the
    // wrong port, while the wrong pair reaches the server and is turned away.
    for (const Caso &caso :
         {Caso{"wrong port", false, "ETransportError"}, Caso{"wrong pair", true, "EConnectionRefused"}}) {
        SCOPED_TRACE(caso.nome);
        ServidorFalso servidor;
        OpcoesConexaoQxSZK opcoes = opcoesDeTeste();
        opcoes.mostraErroConexao = true;
        if (caso.parErrado) opcoes.par.senha = QStringLiteral("outra");
        // Only the wrong pair uses the real port; the other case takes a free one, where no server
        // should be listening.
        const quint16 porta = caso.parErrado ? servidor.porta() : qxs::testing::freePort();
        DialogosVistos dialogos;
        TdmConexaoQxSZK modulo(opcoes);

        EXPECT_FALSE(modulo.TestaConexaoBD(argumentosPara(porta)));

        ASSERT_EQ(dialogos.textos.size(), 1);
        EXPECT_TRUE(dialogos.textos[0].startsWith("Erro ao DataSnap/Banco de Dados!\nException " +
                                                  caso.classe + " - "))
            << dialogos.textos[0].toStdString();
        // The wrong password must not appear in the text shown to the user.
        EXPECT_FALSE(dialogos.textos[0].contains("outra"));
        EXPECT_EQ(modulo.sPbMensagem, "Connection cannot be nil.  Make sure the connection has been opened.");
        EXPECT_EQ(modulo.xPbConexaoSC, nullptr);
        // Even with the wrong pair, where the server was reached, no method was called on it.
        EXPECT_TRUE(servidor.chamadas().isEmpty());
    }
}

TEST(ConexaoQxSZK, AServiceShowsNoDialogWhenTheConnectFails) {
    DialogosVistos dialogos;
    // The only difference from the windowed cases is that mostraErroConexao isn't set. The result
    // and the message are the same.
    TdmConexaoQxSZK modulo(opcoesDeTeste());
    EXPECT_FALSE(modulo.TestaConexaoBD(argumentosPara(qxs::testing::freePort())));
    EXPECT_TRUE(dialogos.textos.isEmpty());
    EXPECT_EQ(modulo.sPbMensagem, kConexaoNula);
}

TEST(ConexaoQxSZK, AKindOtherThanDatasnapInCapitalsUsesTheStoredLocalhostPort255) {
    // The test expects the connect to localhost on port 255 to fail. If a program on this machine
    // listens there the result would depend on it, so the test is skipped.
    QTcpSocket sonda;
    sonda.connectToHost(QStringLiteral("localhost"), kPortaArmazenada);
    if (sonda.waitForConnected(2000)) GTEST_SKIP() << "something listens on port 255 of this machine";
    ServidorFalso servidor;
    // Lower case, mixed case, a leading space and no text at all each miss the exact match, so the
    // kind is neither trimmed nor compared without regard to case.
    for (const QString tipo : {"datasnap", "DataSnap", " DATASNAP", ""}) {
        SCOPED_TRACE(tipo.toStdString());
        TdmConexaoQxSZK modulo(opcoesDeTeste());
        EXPECT_FALSE(modulo.TestaConexaoBD(argumentosPara(servidor.porta(), tipo)));
        EXPECT_EQ(modulo.sPbMensagem, kConexaoNula);
    }
    // Each call was given this server's real port, so having no session here shows that the port
    // was ignored.
    EXPECT_TRUE(servidor.sessoes().isEmpty());
}

TEST(ConexaoQxSZK, ASecondTestaConexaoBDKeepsTheConnectionAndItsPropertiesAndMakesANewProxy) {
    ServidorFalso servidor;
    OpcoesConexaoQxSZK opcoes = opcoesDeTeste();
    int leituras = 0;
    opcoes.ip.fonte = [&leituras] { return QStringLiteral("10.0.0.%1").arg(++leituras); };
    TdmConexaoQxSZK modulo(opcoes);
    ASSERT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));
    // Kept only to compare addresses. The second connect replaces the proxy, so this pointer must
    // not be followed afterwards.
    const TdmConexaoMestrioClient *primeiro = modulo.xPbConexaoSC.get();

    // None of these arguments could open a connection, so success can only mean that the one
    // already open was kept.
    ArgumentosConexao outros = argumentosPara(qxs::testing::freePort(), QStringLiteral("outro"));
    outros.pBanco = QStringLiteral("servidor-que-nao-existe");
    ASSERT_TRUE(modulo.TestaConexaoBD(outros));

    EXPECT_NE(modulo.xPbConexaoSC.get(), primeiro);
    ASSERT_EQ(servidor.sessoes().size(), 1);
    EXPECT_EQ(servidor.sessoes()[0].property("client_ip"), "10.0.0.1");
    // Each TestaConexaoBD makes the same three calls, so two of them over one session give six.
    EXPECT_EQ(servidor.chamadas().size(), 6);
}

TEST(ConexaoQxSZK, ForwardersBeforeTheFirstConnectHaveNoProxy) {
    TdmConexaoQxSZK modulo(opcoesDeTeste());
    try {
        // Without a proxy the forwarder throws and doesn't answer -1, so callers must connect
        // first or be ready to catch rpc::Error.
        modulo.ExecutaSQLInteger("select 1 from RDB$DATABASE");
        FAIL() << "no error";
    } catch (const rpc::Error &erro) {
        EXPECT_EQ(erro.text(), kConexaoNula);
    }
    EXPECT_THROW(modulo.GetMensagemErro(), rpc::Error);
}

// The fields come first and then the rows, whose values follow the same order. NOME sets no type
// and so relies on the default of FieldDef.
dataset::Packet pacoteDeDuasLinhas() {
    dataset::FieldDef codigo;
    codigo.name = QStringLiteral("CODIGO");
    codigo.type = dataset::FieldType::Integer;
    dataset::FieldDef nome;
    nome.name = QStringLiteral("NOME");
    nome.size = 20;
    return {{codigo, nome}, {{db::Value(1), db::Value("um")}, {db::Value(2), db::Value("dois")}}};
}

TEST(ConexaoQxSZK, ApplyUpdatesMemWithoutChangesIsTrueAndCallsNobody) {
    ServidorFalso servidor;
    servidor.pacoteDeAbertura(dataset::encodePacket(pacoteDeDuasLinhas()));
    TdmConexaoQxSZK modulo(opcoesDeTeste());
    ASSERT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));
    std::unique_ptr<dataset::ClientDataSet> conjunto;
    ASSERT_TRUE(modulo.RetornaDataset(conjunto, "select * from T", ""));
    EXPECT_EQ(conjunto->tableName(), "");
    // Counted after the set was opened, so any request made from here on would show as a
    // difference.
    const int antes = servidor.requisicoes();

    EXPECT_TRUE(modulo.ApplyUpdatesMem(*conjunto, "T", 0));
    // An edit that is cancelled leaves nothing pending, so the second call has as little to send
    // as the first.
    conjunto->edit();
    conjunto->cancel();
    EXPECT_TRUE(modulo.ApplyUpdatesMem(*conjunto, "T", 0));
    EXPECT_EQ(servidor.requisicoes(), antes);

    // This module never connected, and its forwarders would throw. Answering true shows that the
    // empty change log is noticed before a proxy is needed.
    TdmConexaoQxSZK semConexao(opcoesDeTeste());
    EXPECT_TRUE(semConexao.ApplyUpdatesMem(*conjunto, "T", 0));
}

TEST(ConexaoQxSZK, RetornaDatasetHandsTheRowsToTheCallerAndAFailedQueryLeavesTheCallersSetAlone) {
    ServidorFalso servidor;
    servidor.pacoteDeAbertura(dataset::encodePacket(pacoteDeDuasLinhas()));
    TdmConexaoQxSZK modulo(opcoesDeTeste());
    ASSERT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));

    std::unique_ptr<dataset::ClientDataSet> conjunto;
    ASSERT_TRUE(modulo.RetornaDataset(conjunto, "select CODIGO, NOME from T", "T"));
    ASSERT_NE(conjunto, nullptr);
    EXPECT_EQ(conjunto->tableName(), "T");
    EXPECT_EQ(conjunto->recordCount(), 2);
    EXPECT_EQ(conjunto->field("NOME").asString(), "um");
    // The rows now belong to the caller's set, and the module's own query set is closed again,
    // ready for the next query.
    EXPECT_FALSE(modulo.cdsConsulta.isActive());
    const rpc::OpenRequest abertura = servidor.aberturas().value(0);
    EXPECT_EQ(abertura.className, "TdmConexaoMestrio");
    EXPECT_EQ(abertura.provider, "dspConsulta");
    EXPECT_EQ(abertura.commandText, "select CODIGO, NOME from T");

    // Without a packet the server fails the next opening, which leads into the failure half of the
    // test.
    servidor.pacoteDeAbertura(std::nullopt);
    const dataset::ClientDataSet *anterior = conjunto.get();
    EXPECT_FALSE(modulo.RetornaDataset(conjunto, "select nada", "T"));
    // The same object with the same two rows shows that the caller's set is replaced only after a
    // query succeeds.
    EXPECT_EQ(conjunto.get(), anterior);
    EXPECT_EQ(conjunto->recordCount(), 2);
    // The module sends the text of the failure to the server, which keeps the last error, so a
    // later GetMensagemErro can read it there.
    const testing::ChamadaRegistrada ultima = servidor.chamadas().last();
    EXPECT_EQ(ultima.metodo, "TdmConexaoMestrio.SetMensagemErro");
    EXPECT_EQ(ultima.valores, QCborArray({"falha ao abrir"}));
}

TEST(ConexaoQxSZK, TheMonitorSetReadsTheStatusMonitorProviderAndCentresItsStatus) {
    ServidorFalso servidor;
    dataset::Packet pacote = pacoteDeDuasLinhas();
    // Renames the second field, since the centring goes by name. CODIGO keeps alignment 0 and
    // shows that other fields are left alone.
    pacote.fields[1].name = QStringLiteral("DTR_STATUS");
    servidor.pacoteDeAbertura(dataset::encodePacket(pacote));
    TdmConexaoQxSZK modulo(opcoesDeTeste());
    ASSERT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));

    modulo.cdsMonitor.open();

    EXPECT_EQ(modulo.cdsMonitor.fieldDefs()[1].alignment, int(Qt::AlignCenter));
    EXPECT_EQ(modulo.cdsMonitor.fieldDefs()[0].alignment, 0);
    const rpc::OpenRequest abertura = servidor.aberturas().value(0);
    EXPECT_EQ(abertura.className, "TdmConexaoMestrio");
    EXPECT_EQ(abertura.provider, "dspMonitor");
    // No statement is sent at all, not even an empty one, so what the monitor reads is decided by
    // the provider on the server.
    EXPECT_FALSE(abertura.commandText.has_value());
}

TEST(ConexaoQxSZK, ExecutaDMLParamSendsEachParameterWithItsMappedTypeAndNullsTyped) {
    ServidorFalso servidor;
    TdmConexaoQxSZK modulo(opcoesDeTeste());
    ASSERT_TRUE(modulo.TestaConexaoBD(argumentosPara(servidor.porta())));
    using dataset::FieldType;
    using rpc::ParamType;
    // Covers one value of each mapped kind, and H adds a null that has nothing but its declared
    // type to describe it.
    const ComandoSql comando{QStringLiteral("insert into T values (:A, :B, :C, :D, :E, :F, :G, :H)"),
                             {{"A", FieldType::Integer, db::Value(7)},
                              {"B", FieldType::String, db::Value("texto")},
                              {"C", FieldType::Date, db::Value(QDate(2026, 12, 17))},
                              {"D", FieldType::Float, db::Value(1.25)},
                              {"E", FieldType::Boolean, db::Value(1)},
                              {"F", FieldType::LargeInt, db::Value(qint64(1) << 40)},
                              {"G", FieldType::Blob, db::Value(QByteArray("\x01\x02", 2))},
                              {"H", FieldType::Integer, db::Value()}}};

    ASSERT_TRUE(modulo.ExecutaDMLParam(comando));

    const QList<rpc::ExecuteRequest> execucoes = servidor.execucoes();
    ASSERT_EQ(execucoes.size(), 1);
    EXPECT_EQ(execucoes[0].provider, "dspExecutaDMLParamDS");
    EXPECT_EQ(execucoes[0].commandText, comando.comando);
    // Several types change on the way: the integer 7 becomes a Decimal sent as the text "7", the
    // date becomes a date-time at midnight, and the boolean stored as 1 becomes true. The null in
    // H keeps the Decimal type an integer gets.
    const QList<rpc::ProviderParam> esperados{
        {"A", ParamType::Decimal, QStringLiteral("7")},
        {"B", ParamType::Text, QStringLiteral("texto")},
        {"C", ParamType::DateTime, QStringLiteral("2026-12-17T00:00:00.0000")},
        {"D", ParamType::Double, 1.25},
        {"E", ParamType::Boolean, true},
        {"F", ParamType::Int64, qint64(1) << 40},
        {"G", ParamType::Blob, QByteArray("\x01\x02", 2)},
        {"H", ParamType::Decimal, QCborValue(nullptr)}};
    // Must be fatal, because the loop indexes both lists and a shorter one would be read past its
    // end.
    ASSERT_EQ(execucoes[0].params.size(), esperados.size());
    for (qsizetype i = 0; i < esperados.size(); ++i) {
        SCOPED_TRACE(esperados[i].name.toStdString());
        EXPECT_EQ(execucoes[0].params[i].name, esperados[i].name);
        EXPECT_EQ(execucoes[0].params[i].type, esperados[i].type);
        EXPECT_EQ(execucoes[0].params[i].value, esperados[i].value);
    }
}

TEST(ParametroDoProvedor, TimesTravelAsDateTimesOfDayZeroAndEveryTextKindAsText) {
    using dataset::FieldType;
    // A time has no day of its own, so it is sent on 1899-12-30, the day zero of this date format:
    // 13:14:15 becomes 1899-12-30T13:14:15.0000.
    const rpc::ProviderParam hora =
        parametroDoProvedor({"H", FieldType::Time, db::Value(db::TimeOfDay::fromHms(13, 14, 15))});
    EXPECT_EQ(hora.type, rpc::ParamType::DateTime);
    EXPECT_EQ(hora.value.toString(), "1899-12-30T13:14:15.0000");
    for (FieldType tipo : {FieldType::FixedString, FieldType::Memo})
        EXPECT_EQ(parametroDoProvedor({"T", tipo, db::Value("x")}).type, rpc::ParamType::Text);
    // The number -12345 with two decimal places is sent as the text -123.45, so no digit is lost
    // to a binary fraction.
    const rpc::ProviderParam decimal =
        parametroDoProvedor({"D", FieldType::Decimal, db::Value(db::Decimal{-12345, 2})});
    EXPECT_EQ(decimal.value.toString(), "-123.45");
    // The number 0 becomes a real false, the counterpart of the 1 sent as true in the test above.
    EXPECT_EQ(parametroDoProvedor({"F", FieldType::Boolean, db::Value(0)}).value, QCborValue(false));
}

}  // namespace
}  // namespace qxs::client
