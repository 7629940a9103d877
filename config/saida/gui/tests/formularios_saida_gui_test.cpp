// The outbound forms offscreen over the real application server: their buttons, the log's filter tab and
// maintenance tab, the monitor's refresh, the agenda's filter dialog through the modal-window interface, and
// a picture of each form and dialog.

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "config/janelas_modais.h"
#include "envio_fixture.h"
#include "frm_agenda.h"
#include "frm_cadastro_funcoes.h"
#include "frm_cadastro_gatilhos.h"
#include "frm_mnt_log.h"
#include "frm_mnt_monitor.h"
#include "frm_mnt_registros.h"
#include "qstring_printer.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "utility/dialogs.h"
#include "widgets/data_grid.h"
#include "widgets/data_navigator.h"
#include "widgets/radio_group.h"

namespace qxs::config {
namespace {

// The fixture shared by the form tests adds helpers to show a form, find a control by object name,
// click a button and take a picture, and it answers dialogs without a user. Every dialog text is
// kept in dialogos in order of appearance, which lets a test compare the whole sequence.
class FormulariosSaida : public services::testing::Envio {
protected:
    void mostra(QWidget &janela) {
        janela.resize(900, 560);
        janela.show();
        // Key presses and pictures need a window that is really on screen. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    }
    // Returns null after recording a failure when the name or the type does not match. ASSERT
    // cannot be used here because the function returns a value.
    template <class T>
    T *controle(QWidget &janela, const char *nome) {
        T *c = janela.findChild<T *>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    void clica(QWidget &janela, const char *botao) {
        auto *b = controle<QPushButton>(janela, botao);
        ASSERT_NE(b, nullptr);
        // QPushButton::click does nothing on a disabled button, so without this check a test would
        // go on as if the action had run.
        ASSERT_TRUE(b->isEnabled()) << botao;
        b->click();
    }
    // Besides saving the picture, it checks that no grid text is cut off and that no button shows
    // an English caption.
    void foto(const QString &nome, const QWidget &janela) {
        EXPECT_FALSE(testing::saveScreenshot(nome, janela).isEmpty()) << nome.toStdString();
        EXPECT_TRUE(testing::noElidedGridText(janela));
        EXPECT_TRUE(testing::noEnglishButtons(janela));
    }

    // Declared before apresentador, whose lambda writes to it, and therefore destroyed after it.
    QStringList dialogos;
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        // Confirmations are answered with yes so that the action under test goes ahead; any other
        // dialog gets its default button.
        return d.tipo == utility::TipoDialogo::Confirmacao ? utility::BotaoSim : d.padrao;
    }};
};

// The three buttons are checked against Firebird's own catalogue, where RDB$TRIGGER_INACTIVE is 1
// for a disabled trigger and 0 for an active one.
TEST_F(FormulariosSaida, TheTriggerCatalogueInstallsAndSwitchesFromItsButtons) {
    executa(
        "insert into QXS_GATILHO (ID_GATILHO, NOME, BANCO, COMANDO) values (1, 'QXS_TELA', 'F', "
        "'CREATE OR ALTER TRIGGER QXS_TELA FOR CAC_CONTATO AFTER UPDATE AS BEGIN END')");
    TfrmCadastroGatilhos janela(conexao);
    mostra(janela);
    EXPECT_EQ(janela.windowTitle(), "Cadastro de Gatilhos do Banco de Dados");
    auto *grade = controle<widgets::DataGrid>(janela, "grdGatilhos");
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(grade->columnTitle(0), "Funções");
    EXPECT_EQ(controle<QComboBox>(janela, "cbxBanco")->currentText(), "Firebird");
    foto("TfrmCadastroGatilhos", janela);

    // The inserted row holds only the trigger's text; this click creates the trigger in the
    // database. The lists compared below have one entry, so they also prove that it exists.
    clica(janela, "btnAtualiza");
    clica(janela, "btnDesabilita");
    EXPECT_EQ(linhas("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'QXS_TELA'"),
              QStringList{"1"});
    clica(janela, "btnHabilita");
    EXPECT_EQ(linhas("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'QXS_TELA'"),
              QStringList{"0"});
    // One message for each click, in the order of the clicks, and no other dialog in between.
    EXPECT_EQ(dialogos, (QStringList{kProcessoSucesso, kGatilhosDesabilitados, kGatilhosHabilitados}));
}

TEST_F(FormulariosSaida, TheFunctionFormTestsTheCurrentFunction) {
    // The command is stored with CR LF between its two lines, built with ascii_char because the
    // SQL literal cannot spell the break.
    executa(
        "insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (1, 'Dobro(a: string): string;', "
        "'function Dobro(a: string): string;' || ascii_char(13) || ascii_char(10) || 'begin Result := a + a; "
        "end;')");
    engine::TdmQxCModulos modulos(servidor.pasta().file("sem.ini"));
    TfrmCadastroFuncoes janela(conexao, modulos);
    mostra(janela);
    EXPECT_EQ(controle<widgets::DataGrid>(janela, "grdFuncoes")->model()->rowCount(), 1);
    EXPECT_TRUE(controle<QPlainTextEdit>(janela, "memComando")->toPlainText().startsWith("function Dobro"));
    foto("TfrmCadastroFuncoes", janela);
    QStringList perguntas;
    // Each parameter of the function is asked for through this presenter, which notes the prompt
    // and answers "ab". Dobro returns a + a, hence "abab" in the result dialog, followed by the
    // message's own full stop.
    utility::ApresentadorTextoTemporario texto([&perguntas](const utility::PedidoTexto &pedido) {
        perguntas << pedido.prompt;
        return std::optional<QString>("ab");
    });
    clica(janela, "btnValidaCodigo");
    EXPECT_EQ(perguntas, QStringList{"Informe o valor do parâmetro <a>"});
    EXPECT_EQ(dialogos, QStringList{"Resultado da função:\r\nabab."});
    // Text typed in the editor is saved by "Atualiza" (line breaks stored as CR LF), which reads the list
    // again.
    auto *memo = controle<QPlainTextEdit>(janela, "memComando");
    memo->setFocus();
    // The caret must go to the end of the document first, or the new line would be typed wherever
    // it stands.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "// fim");
    // The second function is written behind the form's back, so a count of 2 after the click shows
    // that the list was read again and not just saved.
    executa(
        "insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (2, 'Outra: string;', 'function Outra: "
        "string;')");
    clica(janela, "btnAtualiza");
    EXPECT_EQ(controle<widgets::DataGrid>(janela, "grdFuncoes")->model()->rowCount(), 2);
    // The break typed with Return comes back as CR LF, like the one stored at the start.
    EXPECT_EQ(linhas("select COMANDO from QXS_FUNCAO where CODIGO = 1"),
              QStringList{"function Dobro(a: string): string;\r\nbegin Result := a + a; end;\r\n// fim"});
}

TEST_F(FormulariosSaida, TheMonitorViewRefreshesByReadingTheListAgain) {
    // The heartbeat rows as the sender and the listener write them, the first one hours old.
    const QString insere = QStringLiteral(
        "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DESCRICAO, DTR_STATUS, STATUS) values (:N, :S, :D, "
        "'2026-12-18 10:22:33', :T)");
    // Both rows differ only in service and description; the values go in as bound parameters,
    // which keeps accents and quotes out of the SQL text.
    for (const auto &[servico, descricao] :
         {std::pair{services::kServicoEnvidor, services::kDescricaoEnvidor},
          std::pair{services::kServicoEscutor, services::kDescricaoEscutor}})
        executa(insere, {{"N", dataset::FieldType::String, db::Value(QStringLiteral("01234"))},
                         {"S", dataset::FieldType::String, db::Value(servico)},
                         {"D", dataset::FieldType::String, db::Value(descricao)},
                         {"T", dataset::FieldType::String, db::Value(QStringLiteral("A"))}});
    TfrmMntMonitor janela(conexao);
    // At its own size, as the frame opens it (a child form is never smaller than it asks).
    janela.resize(janela.sizeHint());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QCoreApplication::processEvents();
    auto *grade = controle<widgets::DataGrid>(janela, "grdMonitor");
    ASSERT_EQ(grade->model()->rowCount(), 2);
    QStringList titulos;
    for (int c = 0; c < grade->columnCount(); ++c) titulos << grade->columnTitle(c);
    EXPECT_EQ(titulos, (QStringList{"DN", "Serviço", "Descrição", "Último Status", "Status"}));
    EXPECT_EQ(grade->model()->index(0, 1).data().toString(), services::kServicoEnvidor);
    EXPECT_EQ(grade->model()->index(0, 2).data().toString(), services::kDescricaoEnvidor);
    // The stored timestamp 2026-12-18 10:22:33 is shown with the day first.
    EXPECT_EQ(grade->model()->index(0, 3).data().toString(), "18/12/2026 10:22:33");
    EXPECT_EQ(grade->model()->index(0, 4).data().toString(), "A");
    // A scroll bar whose maximum is 0 has nothing to scroll, so the form's own size hint is wide
    // enough for the five columns.
    EXPECT_EQ(grade->horizontalScrollBar()->maximum(), 0) << "every column is in sight";
    EXPECT_TRUE(testing::wholeGridText(janela));
    foto("TfrmMntMonitor", janela);
    // Written straight to the table, so the open grid cannot know of it until the refresh.
    executa("insert into QXS_MONITOR (NUMERO_DN, SERVICO, STATUS) values ('00002', 'Escutor', 'P')");
    auto *navegador = controle<widgets::DataNavigator>(janela, "DBNavigator1");
    // The navigator asks beforeAction first, which reloads the list and returns false. The grid
    // then shows 2 + 1 = 3 rows.
    navegador->btnClick(widgets::DataNavigator::nbRefresh);
    EXPECT_EQ(controle<widgets::DataGrid>(janela, "grdMonitor")->model()->rowCount(), 3);
    // No post follows: counting in the database, 3 - 1 = 2, proves that the deletion is written at
    // once.
    navegador->btnClick(widgets::DataNavigator::nbDelete);
    EXPECT_EQ(linhas("select count(*) from QXS_MONITOR"), QStringList{"2"});
}

TEST_F(FormulariosSaida, TheQueueViewSearchesTheChosenTableAndSavesWithGravar) {
    // Two queue rows that differ in contact: the filter "OS" must find OS7 and leave X8 out.
    executa("insert into QXS_ORDER_ENV (ID_ORDENV, CONTATO, ENVIADO_ORDERSERVICE) values (7, 'OS7', 'S')");
    executa("insert into QXS_ORDER_ENV (ID_ORDENV, CONTATO, ENVIADO_ORDERSERVICE) values (8, 'X8', 'S')");
    TfrmMntRegistros janela(conexao);
    mostra(janela);
    auto *procurar = controle<QPushButton>(janela, "btnProcurar");
    EXPECT_FALSE(procurar->isEnabled());
    auto *tabela = controle<QComboBox>(janela, "cbxTabela");
    tabela->setCurrentIndex(0);
    // Setting the index in code does not emit activated, so the user's choice is imitated by hand;
    // without it the search button would stay disabled.
    emit tabela->activated(0);
    EXPECT_TRUE(procurar->isEnabled());
    controle<QLineEdit>(janela, "edtContato")->setText("OS");
    clica(janela, "btnProcurar");
    auto *grade = controle<widgets::DataGrid>(janela, "grdCadastro");
    ASSERT_EQ(grade->model()->rowCount(), 1);
    // The form defines no columns of its own, so the grid must have one for each field of the
    // result.
    EXPECT_EQ(grade->columnCount(), janela.logica().cdsPvCadastro->fieldCount());
    foto("TfrmMntRegistros", janela);

    // Nothing has been changed yet, so this first click must report that there is no record to
    // save.
    clica(janela, "btnGravar");
    // The field is changed without a post, so the save has to take in an edit that is still open.
    janela.logica().cdsPvCadastro->edit();
    janela.logica().cdsPvCadastro->field("ENVIADO_ORDERSERVICE").setAsString("N");
    clica(janela, "btnGravar");
    EXPECT_EQ(dialogos, (QStringList{kNenhumRegistroGravar, kRegistrosSalvos}));
    // Ordered by id, row 7 now holds N while row 8, outside the search, keeps its S.
    EXPECT_EQ(linhas("select ENVIADO_ORDERSERVICE from QXS_ORDER_ENV order by ID_ORDENV"),
              (QStringList{"N", "S"}));

    clica(janela, "btnLimpar");
    EXPECT_TRUE(controle<QLineEdit>(janela, "edtContato")->text().isEmpty());
    EXPECT_EQ(tabela->currentIndex(), -1);
    EXPECT_FALSE(procurar->isEnabled());
}

TEST_F(FormulariosSaida, TheLogViewFiltersOpensOneRowAndResends) {
    // This command, the queue row and the first log row form a chain: the log row names command 1,
    // and the command's complement 5 equals the queue row's key. "Reenvia" is later checked on
    // that queue row.
    executa("insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, STATUS) values (1, 'P', '5', 'E')");
    executa("insert into QXS_ORDER_ENV (ID_ORDENV, ENVIADO_ORDERSERVICE) values (5, 'S')");
    executa(
        "insert into QXS_LOG (ID_SERVICO, ID_REGISTRO, TIPO_SERVICO, DATA_HORA, STATUS, ID_DMS, ID_COMANDO, "
        "XML_ENVIADO) values ('OrderService -> SubscriptionData', 'R1', 'C', '2024-03-01 10:00:00', 'N', "
        "'D1', 1, '<a>enviado</a>')");
    // A second log row with another DMS id and status, which the search must leave out so that
    // exactly one row is found.
    executa(
        "insert into QXS_LOG (ID_SERVICO, ID_REGISTRO, DATA_HORA, STATUS, ID_DMS) values "
        "('Outro', 'R2', '2024-03-01 11:00:00', 'L', 'D2')");
    TfrmMntLog janela(conexao);
    mostra(janela);
    EXPECT_TRUE(controle<QComboBox>(janela, "cbxServico")->findText("OrderService -> Teste") >= 0);
    auto *procurar = controle<QPushButton>(janela, "btnProcurar");
    EXPECT_FALSE(procurar->isEnabled());
    // One filled filter is enough to enable the search.
    controle<QLineEdit>(janela, "edtIdDms")->setText("D1");
    EXPECT_TRUE(procurar->isEnabled());
    controle<widgets::RadioGroup>(janela, "rgpStatus")->setItemIndex(1);
    // The same day at both ends must still find the row logged at 10:00, so the last date has to
    // cover its whole day.
    controle<QDateEdit>(janela, "edtDataInicial")->setDate(QDate(2024, 3, 1));
    controle<QDateEdit>(janela, "edtDataFinal")->setDate(QDate(2024, 3, 1));
    foto("TfrmMntLog-filtro", janela);
    clica(janela, "btnProcurar");

    // One row: the maintenance tab with its documents and its command's status.
    auto *abas = controle<QTabWidget>(janela, "pgcLog");
    // A search that finds a single row opens it without a double click on the result grid.
    EXPECT_EQ(abas->currentWidget()->objectName(), "tabManutencao");
    // The document indented as the viewer shows it.
    EXPECT_EQ(controle<QPlainTextEdit>(janela, "xmlEnviado")->toPlainText(), "<a>enviado</a>\n");
    EXPECT_TRUE(controle<QPlainTextEdit>(janela, "xmlRecebido")->toPlainText().isEmpty());
    // The command's status E is the first entry of the group; after the resend below, the group
    // must move to the third without a new search.
    EXPECT_EQ(controle<widgets::RadioGroup>(janela, "rgpStatusEnvio")->itemIndex(), 0);
    foto("TfrmMntLog-manutencao", janela);

    clica(janela, "btnReenvia");
    // The resend shows in the queue itself: the sent mark goes from S back to N.
    EXPECT_EQ(linhas("select ENVIADO_ORDERSERVICE from QXS_ORDER_ENV"), QStringList{"N"});
    EXPECT_EQ(controle<widgets::RadioGroup>(janela, "rgpStatusEnvio")->itemIndex(), 2);

    // Marked read through the status list and the navigator's post: written to QXS_LOG at once.
    auto *status = controle<QComboBox>(janela, "cbxStatusLog");
    status->setFocus();
    // One step up in the list takes the row from N to L. A real key press is used so that the
    // bound control sees the change as the user's own.
    QTest::keyClick(status, Qt::Key_Up);
    auto *navegador = controle<widgets::DataNavigator>(janela, "navManutencao");
    navegador->btnClick(widgets::DataNavigator::nbPost);
    EXPECT_EQ(linhas("select STATUS from QXS_LOG where ID_REGISTRO = 'R1'"), QStringList{"L"});

    // Clearing empties the filters, and the search button must follow them back to disabled.
    clica(janela, "btnLimpar");
    EXPECT_FALSE(procurar->isEnabled());
    EXPECT_TRUE(controle<QLineEdit>(janela, "edtIdDms")->text().isEmpty());
    EXPECT_EQ(controle<widgets::RadioGroup>(janela, "rgpStatus")->itemIndex(), -1);
    // A service name typed into its list is a filter too.
    auto *servico = controle<QComboBox>(janela, "cbxServico");
    servico->setFocus();
    // The text need not match an entry of the list; any typed part already counts as a filter.
    QTest::keyClicks(servico, "Order");
    EXPECT_TRUE(procurar->isEnabled());

    // The clean-up asks for both dates.
    clica(janela, "btnExcluir");
    // Only the last dialog is compared, since earlier steps of this test may have shown their own.
    EXPECT_EQ(dialogos.last(), kPeriodoLimpezaObrigatorio);
}

// One module, motor, serves all three forms in turn, so each one must leave it fit for the next.
TEST_F(FormulariosSaida, TheScheduleFormsAndTheAgendaWithItsFilterDialog) {
    auto motor = criaModulo();
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OS', 'Ordens')");
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('<TODOS>', 'Todos')");
    executa(
        "insert into QXS_AGENDA (CODIGO, PROCESSO, HORA_INICIAL, TIPO, INTERVALO_MINUTOS, "
        "QUANTIDADE_EXECUCOES, "
        "EXEC_SEG) values (1, 'OS', '2024-01-01 08:30:00', 'C', 30, 10, 'S')");
    executa(
        "insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO, STATUS) values ('2024-03-01 08:30:00', 'OS', 'S')");
    executa("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO) values ('2024-03-02 08:30:00', 'OS')");
    {
        // The inner block destroys the form before the module is looked at again below.
        TfrmAgenda agenda(*motor);
        mostra(agenda);
        EXPECT_EQ(controle<widgets::DataGrid>(agenda, "grdAgenda")->model()->rowCount(), 1);
        EXPECT_EQ(controle<QComboBox>(agenda, "cbxProcesso")->currentText(), "Ordens");
        // The column stores a full timestamp, 2024-01-01 08:30:00, but the field shows only its
        // time.
        EXPECT_EQ(controle<QLineEdit>(agenda, "edtHoraInicial")->text(), "08:30:00");
        foto("TfrmAgenda", agenda);

        // A new schedule typed in and posted from the navigator: the limits are checked at the post.
        auto *navegador = controle<widgets::DataNavigator>(agenda, "navAgenda");
        navegador->button(widgets::DataNavigator::nbInsert)->click();
        auto *codigo = controle<QLineEdit>(agenda, "edtCodigo");
        codigo->setFocus();
        QTest::keyClicks(codigo, "2");
        auto *intervalo = controle<QLineEdit>(agenda, "edtIntervalo");
        intervalo->setFocus();
        // Any value already in the field is selected, so that the typed digit replaces it and is
        // not added to it.
        intervalo->selectAll();
        QTest::keyClicks(intervalo, "1");
        navegador->button(widgets::DataNavigator::nbPost)->click();
        // An interval of 1 is refused: the message appears and the table still has one row. The
        // new record stays open, so only the interval has to be typed again before the next post.
        EXPECT_EQ(dialogos, QStringList{kErroIntervaloAgenda});
        EXPECT_EQ(linhas("select count(*) from QXS_AGENDA"), QStringList{"1"});
        intervalo->setFocus();
        intervalo->selectAll();
        QTest::keyClicks(intervalo, "15");
        navegador->button(widgets::DataNavigator::nbPost)->click();
        EXPECT_EQ(linhas("select CODIGO, INTERVALO_MINUTOS from QXS_AGENDA order by CODIGO"),
                  (QStringList{"1|30", "2|15"}));
        // The last check of the test expects no dialog at all, so the refusal is dropped from the
        // list here.
        dialogos.clear();
    }
    // Closing the form also closes the module's schedule set.
    EXPECT_FALSE(motor->cdsAgenda.isActive());
    {
        TfrmExcecoesAgenda excecoes(*motor);
        mostra(excecoes);
        EXPECT_GE(controle<QComboBox>(excecoes, "cbxProcesso")->findText("Todos"), 0);
        foto("TfrmExcecoesAgenda", excecoes);
    }

    // The filter dialog: its picture, and OK with a day and a process.
    QStringList formularios;
    // Must be installed before TfrmAgendaDia is created, because that form asks for its filter
    // while it is being constructed. The real dialog is run here over the logic object passed in
    // the request.
    ApresentadorModalTemporario modal([&](JanelaModal &janela) {
        formularios << janela.formulario + ":" + janela.titulo;
        // The any_cast throws if the request carries another type, so the expected logic class is
        // checked too.
        auto *logica = std::any_cast<FiltroAgDiaLogica *>(janela.logica);
        TfrmFiltroAgDia dialogo(*logica);
        dialogo.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
        EXPECT_EQ(dialogo.findChild<QDateEdit *>("edtDataInicial")->date(), QDate::currentDate());
        foto("TfrmFiltroAgDia", dialogo);
        dialogo.findChild<QDateEdit *>("edtDataInicial")->setDate(QDate(2024, 3, 1));
        dialogo.findChild<QDateEdit *>("edtDataFinal")->setDate(QDate(2024, 3, 1));
        auto *processo = dialogo.findChild<QComboBox *>("cbxProcesso");
        // The entry is found by its stored key OS, not by the description "Ordens" that the list
        // displays.
        processo->setCurrentIndex(processo->findData("OS"));
        dialogo.findChild<QPushButton *>("btnOk")->click();
        // Clicking OK leaves Accepted as the dialog's result, and that becomes the answer returned
        // to the form.
        return RespostaModal{dialogo.result() == QDialog::Accepted, {}, 0};
    });
    TfrmAgendaDia dia(conexao, *motor);
    mostra(dia);
    // The filter is asked for exactly once, under its expected form name and title.
    EXPECT_EQ(formularios, QStringList{"TfrmFiltroAgDia:Selecione"});
    auto *grade = controle<widgets::DataGrid>(dia, "grdAgDia");
    // Of the runs on 1 and 2 March, only the first lies within the chosen day.
    ASSERT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(grade->model()->index(0, 2).data().toString(), "Ordens");
    foto("TfrmAgendaDia", dia);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
}

// A default RespostaModal stands for a cancelled dialog. The two runs lie ten months apart and
// both must be listed, so a cancel means no filter and not an empty list.
TEST_F(FormulariosSaida, CancellingTheAgendaFilterListsEveryRun) {
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OS', 'Ordens')");
    for (const char *hora : {"2024-03-01 08:30:00", "2025-01-01 00:00:00"})
        executa(
            QStringLiteral("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO) values ('%1', 'OS')").arg(hora));
    auto motor = criaModulo();
    ApresentadorModalTemporario modal([](JanelaModal &) { return RespostaModal{}; });
    TfrmAgendaDia dia(conexao, *motor);
    // The form is never shown here; its rows are already loaded when the constructor returns.
    EXPECT_EQ(controle<widgets::DataGrid>(dia, "grdAgDia")->model()->rowCount(), 2);
}

}  // namespace
}  // namespace qxs::config
