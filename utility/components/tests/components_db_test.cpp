// The data-aware components on real data: a row read through a provider from the embedded Firebird
// database, edited by typing into a TDBDatePicker and a TDBEditNumero, applied, and read back fresh.
#include "dataset/data_source.h"
#include "dataset/provider.h"
#include "schema_testing/test_database.h"
#include "utility/components/db_date_picker.h"
#include "utility/components/db_edit_numero.h"

#include "component_form.h"

using namespace qxs::utility;
using namespace qxs::dataset;
using qxs::db::Decimal;
using qxs::db::Timestamp;
using qxs::db::Value;

TEST(ComponentsDb, TypedTimestampAndNumericValuesAreAppliedAndReadBack) {
    QStringList dialogs;
    // Answering with the dialog's own default keeps the test from waiting on a window; the
    // recorded texts have to be none at the end.
    ApresentadorTemporario hook([&](const Dialogo &d) {
        dialogs << d.texto;
        return d.padrao;
    });
    qxs::schema::testing::TestDatabase database;
    qxs::db::Connection connection = database.connect();
    connection.execute("create table TESTE_COMPONENTES (ID integer not null primary key, QUANDO timestamp, "
                       "VALOR numeric(15, 2))");
    connection.execute("insert into TESTE_COMPONENTES values (1, '2026-12-17 08:00:00', 10.5)");

    ProviderOptions options;
    options.statement = "select ID, QUANDO, VALOR from TESTE_COMPONENTES";
    options.rules.keyColumns = {"ID"};
    // The provider receives a reference to this local connection, so the connection must stay
    // alive and in place while the provider opens packets or applies deltas.
    options.connection = [&]() -> qxs::db::Connection & { return connection; };
    Provider provider(options);
    ClientDataSet set;
    set.loadPacket(provider.openPacket(std::nullopt, {}));
    DataSource source(&set);

    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *quando = new TDBDatePicker(&form);
    auto *valor = new TDBEditNumero(&form);
    layout->addWidget(quando);
    layout->addWidget(valor);
    quando->SetKind(TDBDatePicker::dtkDateTime);
    quando->SetDataSource(&source);
    quando->SetDataField("QUANDO");
    valor->setProperty("MascaraEdicao", "#,##0.00");
    valor->setDataSource(&source);
    valor->setDataField("VALOR");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(quando->edit()->text(), "17/12/2026 08:00:00");

    quando->edit()->setFocus();
    quando->edit()->selectAll();
    // Backspace over the selection empties the edit, and the cursor then goes to the start so that
    // the fourteen digits fill the positions from the left: 05, 03, 2026, 14, 30, 15 become
    // 05/03/2026 14:30:15.
    QTest::keyClick(quando->edit(), Qt::Key_Backspace);
    quando->edit()->setCursorPosition(0);
    QTest::keyClicks(quando->edit(), "05032026143015");
    valor->setFocus();  // leaving the picker writes its field
    QApplication::processEvents();
    valor->selectAll();
    // One key at a time, with the event loop run in between, because a key can post further events
    // that must be handled before the next one arrives.
    for (const QChar c : QStringLiteral("987,65")) {
        QTest::keyClicks(valor, QString(c));
        QApplication::processEvents();
    }
    quando->edit()->setFocus();  // leaving the numeric edit writes its field
    QApplication::processEvents();
    // The post comes only after both widgets have lost the focus; before that the row would still
    // lack the amount typed last.
    set.post();
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();

    // The delta goes to the database and its result back into the set, which must then hold no
    // pending change.
    const qxs::rpc::ApplyResult result = provider.applyDelta(set.deltaData(), 0);
    EXPECT_EQ(set.reconcile(result, 0), 0);
    EXPECT_EQ(set.changeCount(), 0);

    // A second connection sees only committed data, so this proves that the update did not stay in
    // the first connection's transaction.
    qxs::db::Connection fresh = database.connect();
    const auto rows = fresh.query("select QUANDO, VALOR from TESTE_COMPONENTES where ID = 1");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toTimestamp().date, QDate(2026, 3, 5));
    EXPECT_EQ(rows.rows[0][0].toTimestamp().time.ticks, qxs::db::TimeOfDay::fromHms(14, 30, 15, 0).ticks);
    // The pair is the unscaled number and its scale: 98765 with 2 decimals is 987.65.
    EXPECT_EQ(rows.rows[0][1].toDecimal().rounded(2), (Decimal{98765, 2}));
}
