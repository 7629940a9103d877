// Vigilo against the application server Mestrio on the embedded database, offscreen: the start-up's
// failures, the grid and the clock, the alert rule over changing heartbeat rows (internal messages, mail,
// the log), the window at its own size with the services' rows whole, the dealer filter, the reconnection after
// the server stopped, and the log's rotation.
#include <gtest/gtest.h>

#include "testsupport/qt_printers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include "files/drive_path.h"
#include "mestrio_fixture.h"
#include "monitor/vigilo.h"
#include "monitor/vigilo_janela.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"
#include "smtp_servidor.h"
#include "testsupport/screenshot.h"
#include "testsupport/temp_dir.h"
#include "testsupport/window_checks.h"
#include "utility/dialogs.h"

namespace qxs::monitor {
namespace {

using server::testing::ServidorMestrio;

// Cuts both connection pauses to 1 ms, bounds the SMTP waits at 3 and 6 seconds, and supplies the
// IP address from a function, so that a run neither waits long nor depends on the machine's
// network.
OpcoesVigilo opcoesDeTeste(const QString &pasta) {
    OpcoesVigilo o;
    o.pasta = pasta;
    o.pausaDesconexao = std::chrono::milliseconds(1);
    o.pausaReconexao = std::chrono::milliseconds(1);
    o.limitesSmtp = {std::chrono::milliseconds(3000), std::chrono::milliseconds(6000)};
    o.ip = client::TIdIPWatch::Opcoes{[] { return QStringLiteral("10.0.0.5"); }, std::chrono::milliseconds(1000),
                                      QString()};
    return o;
}

// A log that cannot be opened reads as empty text, so a check for a line in it fails normally.
QString textoLog() {
    QFile f(files::drivePath(kLogVigilo));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Two connections meet at one server: `cliente` is the test's own session, used to change rows,
// while Vigilo connects by itself from the files written in `pasta`. Tests therefore write files
// first, call `inicia()`, and then alternate row changes with passes called by hand.
class VigiloE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        ASSERT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
        QDir().mkpath(files::drivePath("C:\\Temp"));
        // An earlier test's lines would otherwise satisfy the searches in the log.
        QFile::remove(files::drivePath(kLogVigilo));
        escreveConexao("DATASNAP");
        pasta.write("conexaopar.dat", "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
        executa("delete from QXS_PARAMETROS_SERVICO");
        // A single parameter row: users 5 and 7 receive the internal messages. The tests' expected
        // counts of two messages per alert come from this list.
        executa("insert into QXS_PARAMETROS_SERVICO (ID, TEMPO_MONITOR, USUARIOS_MENSAGEM) values (1, 1, '5,7')");
        // One service active and one already stopped, so that a stop seen during the run can be
        // told from one that was there at the start.
        linha("12345", "Integracao qxs_comando", "A");
        linha("23456", "Monitor qxs_comando", "P");
    }
    // The name in `banco` is a parameter because its case matters: "DATASNAP" connects, while
    // StartUpFailuresEndTheProgram writes "datasnap" to make the connection fail.
    void escreveConexao(const QByteArray &banco) {
        pasta.write("conexao.dat", "[HOST]=maquina\r\n[BANCODADOS]=" + banco + "\r\n[DATABASE]=127.0.0.1:" +
                                       QByteArray::number(servidor.porta()) + "\r\n[USUARIO]=vesk\r\n[LOGINPADRAO]=Operador\r\n[SENHAPADRAO]=Senha\r\n");
    }
    // ASSERT_TRUE leaves only this helper, not the calling test. The server's error message is
    // fetched only when the statement failed.
    void executa(const QString &sql) {
        ASSERT_TRUE(cliente.chama("ExecutaDireto", {sql}).toBool())
            << sql.toStdString() << ": " << cliente.chama("GetMensagemErro").toString().toStdString();
    }
    // A heartbeat row, written now or `segundos` ago.
    void linha(const QString &dn, const QString &servico, const QString &status, int segundos = 0) {
        // The dealer number and the service are the key: the same pair changes its row, a new pair
        // adds one. The age is taken from the database's clock, so 120 gives a heartbeat two
        // minutes old there. The three texts are replaced in one call, before the number fills %4.
        executa(QString("update or insert into QXS_MONITOR (NUMERO_DN, SERVICO, DESCRICAO, STATUS, DTR_STATUS) "
                        "values ('%1', '%2', 'Serviço %1', '%3', DATEADD(-%4 SECOND TO CURRENT_TIMESTAMP)) "
                        "matching (NUMERO_DN, SERVICO)")
                    .arg(dn, servico, status)
                    .arg(segundos));
    }
    // The internal messages so far: the destination user and the text, in the order written.
    QStringList mensagens() {
        // Reads through Vigilo's own connection, so `inicia()` must have run first. The fields
        // that are the same in every alert are checked here, which leaves the tests to compare
        // only user and text, as in "7: ...".
        std::unique_ptr<dataset::ClientDataSet> cds;
        EXPECT_TRUE(logica->modulo()->RetornaDataset(
            cds, "select USUARIO_DESTINO, MENSAGEM, ASSUNTO, SITUACAO, USUARIO_ORIGEM from GER_MENSAGEM", ""));
        QStringList lidas;
        // The failed query is already recorded by the EXPECT above; the empty list only avoids
        // using a null dataset.
        if (!cds) return lidas;
        for (cds->first(); !cds->eof(); cds->next()) {
            EXPECT_EQ(cds->field("ASSUNTO").asString(), "Serviços Integração ZK");
            EXPECT_EQ(cds->field("SITUACAO").asString(), "N");
            EXPECT_EQ(cds->field("USUARIO_ORIGEM").asInteger(), 0);
            lidas << cds->field("USUARIO_DESTINO").asString() + ": " + cds->field("MENSAGEM").asString();
        }
        return lidas;
    }
    bool inicia() {
        logica = std::make_unique<VigiloLogica>(opcoesDeTeste(pasta.path()));
        janela = std::make_unique<TfrmVigilo>(*logica);
        janela->show();
        // The result is kept so that both timers are stopped before returning, after a failed
        // start as well.
        const bool ok = janela->FormShow();
        logica->tmrHora().stop();  // the test runs the timers' work itself
        logica->tmrMonitor().stop();
        return ok;
    }
    // Gives -1 when the grid has no model, which keeps that case apart from an empty grid.
    int linhasNaGrade() const { return janela->grade()->model() ? janela->grade()->model()->rowCount() : -1; }

    ServidorMestrio servidor;
    server::testing::ClienteConexao cliente{servidor.opcoesCliente("Teste")};
    // A new session has to call ConectaBanco again, as SetUp does for the first one, before any
    // SQL goes through it.
    void reconectaCliente() {
        cliente.rpc().close();
        cliente.rpc().open(servidor.opcoesCliente("Teste"));
        ASSERT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
    }
    qxs::testing::TempDir pasta;
    QStringList dialogos;
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return d.padrao;
    }};
    // Declared before `janela`, which is built on it: members are destroyed in reverse order, so
    // the window goes first.
    std::unique_ptr<VigiloLogica> logica;
    std::unique_ptr<TfrmVigilo> janela;
};

TEST_F(VigiloE2e, StartUpFailuresEndTheProgram) {
    QFile::remove(pasta.file("conexao.dat"));
    EXPECT_FALSE(inicia());
    EXPECT_EQ(dialogos, QStringList{"Arquivo \r\n[" + pasta.file("conexao.dat") + "]\r\nnão foi localizado."});

    dialogos.clear();
    escreveConexao("datasnap");
    EXPECT_FALSE(inicia());
    // Ends the test here if no dialog came, because last() needs a non-empty list. Only the last
    // text is compared, so others may come before it.
    ASSERT_FALSE(dialogos.isEmpty());
    EXPECT_EQ(dialogos.last(), "Sem conexão com banco de dados!\r\nVerifique servidor e parâmetros de conexão.");
    EXPECT_TRUE(textoLog().contains("Tentou conectar e não conseguiu... - ")) << textoLog().toStdString();
}

TEST_F(VigiloE2e, GridClockAndAlertsAsInternalMessages) {
    ASSERT_TRUE(inicia()) << dialogos.join("|").toStdString();
    EXPECT_EQ(janela->windowTitle(), "Monitor dos Serviços da Camada de Integração");
    EXPECT_EQ(logica->tmrMonitor().interval(), 3000);
    EXPECT_EQ(logica->usuariosMensagem(), (QStringList{"5", "7"}));
    EXPECT_EQ(logica->apl().LoginPadrao, "Operador") << "values keep their case";
    EXPECT_EQ(logica->apl().SenhaPadrao, "Senha");
    EXPECT_TRUE(logica->apl().LoginUsuario.isEmpty()) << "Vigilo logs nobody in";
    EXPECT_TRUE(janela->findChild<QLabel *>("pnlBottom")->text().endsWith("  [Conexão OK]"));
    EXPECT_FALSE(janela->findChild<QCheckBox *>("chkTodos")->isEnabled());

    // The clock comes from the database, as "DD/MM/YYYY HH:NN:SS".
    const QString relogio = janela->findChild<QLabel *>("lblAgora")->text();
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(relogio).hasMatch()) << relogio.toStdString();
    EXPECT_EQ(relogio.left(10), rtl::formatDateTime("dd/mm/yyyy", rtl::now()));

    // The grid: captions in order, the image columns' labels.
    QAbstractItemModel *modelo = janela->grade()->model();
    ASSERT_NE(modelo, nullptr);
    QStringList legendas;
    for (int c = 0; c < modelo->columnCount(); ++c) legendas << modelo->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(legendas, (QStringList{"DN", "Revenda", "Descrição", "Último Status", "Diferença", "Status",
                                     "Versão", "Status Versão", "Status Versão TELUNO"}));
    EXPECT_EQ(modelo->rowCount(), 2);
    // Gives the label a cell displays, by passing the model's value through the column's delegate.
    // It suits only columns with a delegate of their own, since Qt returns null for the others.
    const auto rotulo = [&](int linha, int coluna) {
        return static_cast<QStyledItemDelegate *>(janela->grade()->itemDelegateForColumn(coluna))
            ->displayText(modelo->index(linha, coluna).data(),
                                                                           QLocale());
    };
    // Column 5, counted from 0 in the captions above, is "Status". Sorting makes the check
    // independent of the order of the rows.
    QStringList status;
    for (int l = 0; l < modelo->rowCount(); ++l) status << rotulo(l, 5);
    status.sort();
    EXPECT_EQ(status, (QStringList{"Ativo", "Parado"}));

    const QString a = "Revenda - Serviço [12345 - Integracao qxs_comando] parou.";
    const QString n = "Revenda - Serviço [34567 - Collectors Ouvex] parou.";
    const QString v = "Revenda - Serviço [45678 - Integracao qxs_comando] parou.";
    // The steps build on each other: each changes rows, then one pass runs. An alert is due when a
    // known service goes from active to stopped, or when a service first appears stopped or with
    // an old heartbeat, and it is not repeated while the service stays stopped. User 7 is written
    // before 5, the reverse of the configured list.
    const struct {
        const char *passo;
        std::function<void()> muda;
        QStringList novas;  // the messages the pass writes
    } passos[] = {
        {"stopped at start", [] {}, {}},
        {"A to P", [&] { linha("12345", "Integracao qxs_comando", "P"); }, {"7: " + a, "5: " + a}},
        {"P again", [&] { linha("12345", "Integracao qxs_comando", "P"); }, {}},
        {"active again", [&] { linha("12345", "Integracao qxs_comando", "A"); }, {}},
        {"A to P a second time", [&] { linha("12345", "Integracao qxs_comando", "P"); }, {"7: " + a, "5: " + a}},
        {"a new row with P", [&] { linha("34567", "Collectors Ouvex", "P"); }, {"7: " + n, "5: " + n}},
        {"a heartbeat two minutes old with STATUS A", [&] { linha("45678", "Integracao qxs_comando", "A", 120); },
         {"7: " + v, "5: " + v}},
    };
    // The messages stay in the table, so the expected list grows along with them: 0, 2, 2, 2, 4, 6
    // and finally 8 entries.
    QStringList esperadas;
    for (const auto &p : passos) {
        p.muda();
        logica->tmrMonitorTimer();
        esperadas << p.novas;
        EXPECT_EQ(mensagens(), esperadas) << p.passo;
    }
    // The two rows from SetUp plus dealers 34567 and 45678; the repeated changes to 12345 added
    // none.
    EXPECT_EQ(linhasNaGrade(), 4);
}

TEST_F(VigiloE2e, AtItsOwnSizeTheWindowShowsEveryColumnOfTheServicesRowsWhole) {
    // The dealers and the services as the sender, the listener and the collector write their rows.
    int revenda = 0;
    // Two dealers with three services each make six rows. Two of those pairs already exist from
    // SetUp and are updated, so only four are added. The long dealer names and descriptions are
    // what puts the column widths to the test.
    for (const char *dn : {"12345", "23456"}) {
        ++revenda;
        executa(QString("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, %1, "
                        "'Revenda Exemplo Veículos Ltda - Filial %2')").arg(revenda).arg(revenda));
        executa(QString("insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN) values (1, %1, '%2')").arg(revenda).arg(dn));
        for (const auto &[servico, descricao] :
             {std::pair{"Integracao qxs_comando", "Integração por Tabela de Comandos (Envidor)"},
              {"Monitor qxs_comando", "Monitoramento da Integração (Escutor)"},
              {"Collectors Ouvex", "Listener para Integração ZK (Serviço Web)"}})
            executa(QString("update or insert into QXS_MONITOR (NUMERO_DN, SERVICO, DESCRICAO, STATUS, DTR_STATUS, "
                            "VERSAO) values ('%1', '%2', '%3', 'A', CURRENT_TIMESTAMP, '1.3.0.12') matching "
                            "(NUMERO_DN, SERVICO)")
                        .arg(QLatin1String(dn), QLatin1String(servico), QString::fromUtf8(descricao)));
    }
    // With the programs' font, and with the larger font of a display such as the VNC server's (12 points).
    for (const int pontos : {0, 12}) {
        SCOPED_TRACE(pontos);
        // Set before the window is built, so that its controls are created under this font.
        const qxs::testing::ApplicationFont fonte(pontos);
        logica = std::make_unique<VigiloLogica>(opcoesDeTeste(pasta.path()));
        janela = std::make_unique<TfrmVigilo>(*logica);
        // Taken before show() and the start-up, either of which may change the size offscreen.
        const QSize propria = janela->size();
        janela->show();
        ASSERT_TRUE(janela->FormShow()) << dialogos.join("|").toStdString();
        logica->tmrHora().stop();
        logica->tmrMonitor().stop();
        janela->resize(
            propria);  // as on an operator's screen, where the start-up keeps the window's own size
        // Lets the resize and the layout take effect before the grid is measured.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_GE(linhasNaGrade(), 6);
        // A maximum of 0 means there is nothing to scroll to sideways.
        EXPECT_EQ(janela->grade()->horizontalScrollBar()->maximum(), 0) << "every column is in sight";
        EXPECT_TRUE(qxs::testing::wholeGridText(*janela));
        EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));
        EXPECT_FALSE(
            qxs::testing::saveScreenshot(
                pontos ? QStringLiteral("monitor_vigilo_%1pt").arg(pontos) : "monitor_vigilo", *janela)
                .isEmpty());
        // Window first, then the logic it is built on, and both while this round's font is still
        // set.
        janela.reset();
        logica.reset();
    }
}

TEST_F(VigiloE2e, DealerFilterAndTodos) {
    // Must be written before `inicia()`, which is when the list is read. "12345, 23456" in the
    // file shows as "12345 - 23456" in the window.
    pasta.write("Vigilo.ini", "// dealers\r\n[DNS_A_MONITORAR]=12345, 23456\r\n");
    linha("99999", "Integracao qxs_comando", "A");
    ASSERT_TRUE(inicia()) << dialogos.join("|").toStdString();
    EXPECT_EQ(janela->findChild<QLineEdit *>("edtDNS")->text(), "12345 - 23456");
    EXPECT_TRUE(janela->findChild<QCheckBox *>("chkTodos")->isEnabled());
    EXPECT_EQ(linhasNaGrade(), 2);

    linha("99999", "Integracao qxs_comando", "P");
    logica->tmrMonitorTimer();
    EXPECT_EQ(mensagens(), QStringList()) << "a dealer outside the list raises no alert";

    // The click alone brings the third row into the grid, with no pass in between.
    janela->findChild<QCheckBox *>("chkTodos")->click();
    EXPECT_EQ(linhasNaGrade(), 3);
    logica->tmrMonitorTimer();
    const QString alerta = "Revenda - Serviço [99999 - Integracao qxs_comando] parou.";
    // The service was already stopped when the box was ticked, yet it is alerted: while filtered
    // out it had not counted as seen.
    EXPECT_EQ(mensagens(), (QStringList{"7: " + alerta, "5: " + alerta}));
    janela->findChild<QCheckBox *>("chkTodos")->click();
    EXPECT_EQ(linhasNaGrade(), 2);
}

TEST_F(VigiloE2e, AlertsByMailAndLostAlertsInTheLog) {
    testing::ServidorSmtp smtp(testing::ModoServidor::Plano);
    ASSERT_TRUE(smtp.iniciou()) << smtp.erro().toStdString();
    // Switched on before the start; the values come back so that the test can turn mail off later.
    ConfiguracaoAlerta c = testing::ligaAlertasPorEmail(smtp.porta());
    ASSERT_TRUE(inicia()) << dialogos.join("|").toStdString();

    linha("12345", "Integracao qxs_comando", "P");
    logica->tmrMonitorTimer();
    const auto recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas.first().corpo.trimmed(), "Revenda - Serviço [12345 - Integracao qxs_comando] parou.");
    EXPECT_EQ(mensagens(), QStringList()) << "a mailed alert writes no internal message";

    // Mail off and no message users: the alert goes to the log.
    c.HostAtivo = false;
    gravaConfiguracaoAlerta(c, {});
    executa("update QXS_PARAMETROS_SERVICO set USUARIOS_MENSAGEM = null");
    // The users were read at the start, so the change made in the table has to be loaded again. A
    // null column leaves nobody to write to.
    logica->CarregaUsuariosMensagem();
    // This service has been stopped since the start, which raises no alert. A pass must first see
    // it active, so that the next one finds a change to stopped.
    linha("23456", "Monitor qxs_comando", "A");
    logica->tmrMonitorTimer();
    linha("23456", "Monitor qxs_comando", "P");
    logica->tmrMonitorTimer();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_TRUE(textoLog().contains("Revenda - Serviço [23456 - Monitor qxs_comando] parou.")) << textoLog().toStdString();
}

TEST_F(VigiloE2e, ReconnectsWithoutADialogAfterTheServerStopped) {
    ASSERT_TRUE(inicia()) << dialogos.join("|").toStdString();
    dialogos.clear();
    servidor.noHost([&] { servidor.host().stop(); });
    // One clock tick does it all: it notices the loss, tries to reconnect and gives up for now,
    // without blocking.
    logica->tmrHoraTimer();
    const QString log = textoLog();
    qsizetype posicao = 0;
    // Each search begins where the previous text was found, which checks the order as well. A
    // missing text leaves the position alone, so the remaining ones are still looked for. The line
    // says 1000 although opcoesDeTeste sets both pauses to 1 ms.
    for (const char *linha : {"Detectou desconexão em tmrHoraTimer", "Vai tentar reconectar banco", "Dormiu 1000",
                              "Recriou dmConexao", "Tentou conectar e não conseguiu... - "}) {
        const qsizetype achada = log.indexOf(QString::fromUtf8(linha), posicao);
        EXPECT_GE(achada, 0) << linha << "\n" << log.toStdString();
        if (achada >= 0) posicao = achada;
    }
    EXPECT_TRUE(logica->bPvTentandoConexao);
    EXPECT_EQ(dialogos, QStringList()) << "no dialog halts the monitor";
    EXPECT_EQ(janela->findChild<QLabel *>("pnlBottom")->text(), "Sem conexão...");
    // A refresh pass during the outage must not start its own timer, which `inicia()` had stopped;
    // the clock's tick does that once the connection is back.
    logica->tmrMonitorTimer();
    EXPECT_FALSE(logica->tmrMonitor().isActive()) << "the refresh waits for the clock";

    servidor.noHost([&] { ASSERT_TRUE(servidor.host().start()); });
    logica->tmrHoraTimer();
    EXPECT_FALSE(logica->bPvTentandoConexao);
    EXPECT_TRUE(janela->findChild<QLabel *>("pnlBottom")->text().endsWith("  [Conexão OK]"));
    EXPECT_TRUE(logica->tmrMonitor().isActive()) << "the clock restarted the refresh";
    EXPECT_EQ(linhasNaGrade(), 2);
    reconectaCliente();  // the test's own session ended with the server's stop
    linha("12345", "Integracao qxs_comando", "P");
    logica->tmrMonitorTimer();
    // One alert for users 5 and 7. The rows outlived the server's stop, and the change to stopped
    // is still recognised after the reconnection.
    EXPECT_EQ(mensagens().size(), 2);
    EXPECT_EQ(dialogos, QStringList());
}

// Needs no server: only the log folder and GravaLogMonitor take part, hence no fixture.
TEST(VigiloLog, MovedAsideFrom500096BytesAndFiveKept) {
    const QString pastaLog = files::drivePath("C:\\Temp");
    // Emptied completely, because the test counts the moved files in this folder.
    QDir(pastaLog).removeRecursively();
    QDir().mkpath(pastaLog);
    VigiloLogica logica(opcoesDeTeste(pastaLog));
    const QString arquivo = files::drivePath(kLogVigilo);
    const qint64 linha = 24 + 1 + 2;  // "dd-mm-yy HH:nn:ss.zzz - " + "x" + CR LF
    // Matches names with exactly 17 characters after the prefix, such as 20200101000000001, so the
    // current log is not counted.
    const auto rotacionados = [&] {
        return QDir(pastaLog).entryList({"SvQxSLog?????????????????.txt"}, QDir::Files, QDir::Name);
    };
    const auto preenche = [&](qint64 tamanho) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(tamanho, 'y'));
    };
    // 500095 - 27 = 500068 bytes are filled in, and the 27 bytes of the new line bring the file to
    // 500095, one short of the limit, so it stays in place.
    preenche(500095 - linha);
    logica.GravaLogMonitor("x");
    EXPECT_EQ(QFileInfo(arquivo).size(), 500095);
    EXPECT_TRUE(rotacionados().isEmpty());
    preenche(500096 - linha);
    logica.GravaLogMonitor("x");
    // The line that reaches 500096 is written first and the file moved afterwards, so no current
    // log exists until the next line.
    EXPECT_FALSE(QFile::exists(arquivo));
    ASSERT_EQ(rotacionados().size(), 1);

    // Four older names and the file just moved make five, the number kept. The next move brings a
    // sixth, and the lowest name, the oldest by its digits, has to go.
    for (const char *antigo : {"SvQxSLog20200101000000001.txt", "SvQxSLog20200101000000002.txt",
                               "SvQxSLog20200101000000003.txt", "SvQxSLog20200101000000004.txt"}) {
        QFile f(pastaLog + "/" + antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(rotacionados().size(), 5);
    preenche(500096 - linha);
    logica.GravaLogMonitor("x");
    const QStringList restantes = rotacionados();
    EXPECT_EQ(restantes.size(), 5);
    EXPECT_FALSE(restantes.contains("SvQxSLog20200101000000001.txt"));
    EXPECT_TRUE(restantes.contains("SvQxSLog20200101000000002.txt"));

    // Without the folder there is no log, and nothing fails.
    QDir(pastaLog).removeRecursively();
    logica.GravaLogMonitor("x");
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace qxs::monitor
