// Providers, ApplyUpdatesMem and bound client data sets through the real transport on 127.0.0.1 and an
// embedded Firebird database.
#include <gtest/gtest.h>

#include "dataset/client_data_set.h"
#include "remote_fixture.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;
using qxs::db::Params;
using qxs::db::TimeOfDay;
using qxs::db::Timestamp;
using qxs::db::Value;

namespace {

void addProcess(qxs::db::Connection &c, const QString &key, const QString &description) {
    c.execute("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values (?, ?)",
              Params{Value(key), Value(description)});
}

// A missing row gives the marker <ausente>, so tests can tell it from a row with an empty
// description. A NULL description reads as empty text here and needs a query of its own to be told
// apart.
QString description(qxs::db::Connection &c, const QString &key) {
    const auto rs = c.query("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = ?", Params{Value(key)});
    return rs.rows.empty() ? QStringLiteral("<ausente>") : rs.rows[0][0].toString();
}

// The change is only posted to the set's log; nothing reaches the server unless an afterPost
// handler or the caller applies it. A failed ASSERT leaves this helper alone, and the calling test
// goes on.
void setDescription(ClientDataSet &set, const QString &key, const QString &text) {
    ASSERT_TRUE(set.locate("PROCESSO", Value(key))) << key.toStdString();
    set.edit();
    set.field("DES_PROCESSO").setValue(Value(text));
    set.post();
}

// The log also holds the selects that opened the sets. The match is case-sensitive and relies on
// the resolver writing its keywords in capitals.
QStringList updatesOf(const QStringList &statements) {
    QStringList result;
    for (const QString &s : statements)
        if (s.startsWith("UPDATE") || s.startsWith("INSERT") || s.startsWith("DELETE")) result << s;
    return result;
}

// Three changes of which the second conflicts: A modified, B modified after another connection changed
// it, D inserted.
std::unique_ptr<ClientDataSet> threeChangesOneConflicting(RemoteFixture &f) {
    for (const char *key : {"A", "B", "C"}) addProcess(f.direct(), key, QString("processo ") + key);
    auto set = f.retornaDataset("select * from QXS_PROCESSOS order by PROCESSO");
    // This must come after the set is opened: the set then still holds "processo B" as the
    // original value, and its later change to B looks for a row that no longer exists in that
    // form.
    f.direct().execute("update QXS_PROCESSOS set DES_PROCESSO = 'mudado por outro' where PROCESSO = 'B'");
    setDescription(*set, "A", "A2");
    setDescription(*set, "B", "B2");
    set->append();
    set->field("PROCESSO").setValue(Value("D"));
    set->field("DES_PROCESSO").setValue(Value("novo"));
    set->post();
    return set;
}

}  // namespace

TEST(ProviderDb, OpenSendsFieldsWithSizesInCharactersAndValuesAtFullPrecision) {
    RemoteFixture f;
    addProcess(f.direct(), "OSVAT", "Ordem de serviço aberta — ç");
    // The 1234 ten-thousandths would be lost by any step that keeps only milliseconds, and the
    // comparison with the value read back would fail.
    const Timestamp when{QDate(2024, 3, 5), TimeOfDay::fromHms(7, 8, 9, 1234)};
    f.direct().execute("insert into QXS_LOG (ID_COMANDO, DATA_HORA, XML_ENVIADO) values (?, ?, ?)",
                       Params{Value(qint64(7)), Value(when), Value(QString(5000, u'x'))});

    auto set = f.retornaDataset("select * from QXS_PROCESSOS");
    const FieldDefs &fields = set->fieldDefs();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].name, "PROCESSO");
    EXPECT_EQ(fields[0].type, FieldType::String);
    // Sizes count characters, not bytes, so accented text such as the description above does not
    // need a larger limit than the column declares.
    EXPECT_EQ(fields[0].size, 15);
    EXPECT_TRUE(fields[0].required);
    EXPECT_EQ(fields[0].originTable, "QXS_PROCESSOS");
    EXPECT_EQ(fields[1].size, 40);
    EXPECT_FALSE(fields[1].required);
    EXPECT_EQ(set->field("DES_PROCESSO").asString(), "Ordem de serviço aberta — ç");

    auto log = f.retornaDataset("select ID_COMANDO, DATA_HORA, XML_ENVIADO from QXS_LOG");
    EXPECT_EQ(log->fieldDefs()[0].type, FieldType::LargeInt);
    EXPECT_EQ(log->fieldDefs()[1].type, FieldType::DateTime);
    EXPECT_EQ(log->fieldDefs()[2].type, FieldType::Memo);
    EXPECT_EQ(log->field("DATA_HORA").value(), Value(when));
    EXPECT_EQ(log->field("XML_ENVIADO").asString().size(), 5000);

    // RDB$DATABASE has exactly one row, which makes it a handy source for a computed value. The
    // bytes start with zero and include FF, so handling them as text would damage them.
    auto bytes =
        f.retornaDataset("select cast(x'00FF41' as blob sub_type binary) as DADOS from RDB$DATABASE");
    EXPECT_EQ(bytes->fieldDefs()[0].type, FieldType::Blob);
    EXPECT_EQ(bytes->field("DADOS").asBytes(), QByteArray("\x00\xff\x41", 3));
}

TEST(ProviderDb, ApplyUpdatesMemWithLimitZeroAppliesNothingWhenOneChangeConflicts) {
    RemoteFixture f;
    auto set = threeChangesOneConflicting(f);
    // The limit is the number of failed changes tolerated. B fails, 1 is more than 0, and the work
    // already done for A and D is rolled back with it.
    EXPECT_FALSE(f.applyUpdatesMem(*set, "QXS_PROCESSOS", 0));
    EXPECT_EQ(f.lastError(), "Registro não encontrado ou alterado por outro usuário");
    EXPECT_EQ(description(f.direct(), "A"), "processo A");
    EXPECT_EQ(description(f.direct(), "B"), "mudado por outro");
    EXPECT_EQ(description(f.direct(), "D"), "<ausente>");
    EXPECT_EQ(set->changeCount(), 3);  // the log stays for another try
}

TEST(ProviderDb, ApplyUpdatesMemWithLimitOneAppliesTheOtherTwo) {
    RemoteFixture f;
    auto set = threeChangesOneConflicting(f);
    // One failure is within the limit of 1, so A and D are committed and the call answers true.
    EXPECT_TRUE(f.applyUpdatesMem(*set, "QXS_PROCESSOS", 1));
    EXPECT_EQ(description(f.direct(), "A"), "A2");
    EXPECT_EQ(description(f.direct(), "B"), "mudado por outro");
    EXPECT_EQ(description(f.direct(), "D"), "novo");
    // Success merges the whole log, including the refused change to B: the set goes on showing B2
    // while the database keeps the other connection's text.
    EXPECT_EQ(set->changeCount(), 0);
    // A set without changes answers true without calling the server.
    f.log().take();
    EXPECT_TRUE(f.applyUpdatesMem(*set, "QXS_PROCESSOS", 0));
    EXPECT_TRUE(f.log().take().isEmpty());
}

TEST(ProviderDb, ApplyUpdatesMemRefusesATableNameThatIsNotAName) {
    RemoteFixture f;
    addProcess(f.direct(), "A", "a");
    auto set = f.retornaDataset("select * from QXS_PROCESSOS");
    setDescription(*set, "A", "b");
    // Throws away the select that filled the set, so the empty log checked below speaks for the
    // apply call alone.
    f.log().take();
    // The table name becomes part of the statement text, where no parameter can stand, so it has
    // to be a plain name. The refusal comes before a single statement is run.
    EXPECT_FALSE(f.applyUpdatesMem(*set, "QXS_PROCESSOS where 1 = 1; --", 0));
    EXPECT_TRUE(f.lastError().startsWith("Nome de tabela inválido"));
    EXPECT_TRUE(f.log().take().isEmpty());
    EXPECT_EQ(description(f.direct(), "A"), "a");
}

TEST(ProviderDb, EditorSetsReconcileRowByRowAndKeepFailedRowsInTheLog) {
    RemoteFixture f;
    for (const char *key : {"A", "B", "C"}) addProcess(f.direct(), key, QString("processo ") + key);
    ClientDataSet set;
    f.bind(set, "TdmQxSS", "dspProcesso");
    QStringList reconciled;
    // Skip leaves the failed change in the log; what happens to it next is up to the afterPost and
    // afterDelete handlers.
    set.onReconcileError = [&](ClientDataSet &, const ReconcileError &e) {
        reconciled << e.message;
        return ReconcileAction::Skip;
    };
    // applyUpdates returns the number of failed changes, and -1 sets no limit on them. After a
    // failure the record goes back into edit mode, so the user can correct what was typed.
    set.afterPost = [](ClientDataSet &d) {
        if (d.applyUpdates(-1) > 0) d.edit();
    };
    // A refused delete has no record to edit, so cancelling the pending changes is what brings the
    // row back.
    set.afterDelete = [](ClientDataSet &d) {
        if (d.applyUpdates(-1) > 0) d.cancelUpdates();
    };
    set.open();
    EXPECT_TRUE(set.fieldDefs()[0].flags.inKey);
    EXPECT_EQ(set.recordCount(), 3);

    // A new row with a key that exists: refused, back in edit mode with the change still pending.
    set.append();
    // B is already in the table, so the insert fires afterPost, is refused by the database and
    // comes back through onReconcileError.
    set.field("PROCESSO").setValue(Value("B"));
    set.field("DES_PROCESSO").setValue(Value("duplicado"));
    set.post();
    ASSERT_EQ(reconciled.size(), 1);
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_EQ(set.changeCount(), 1);
    EXPECT_EQ(set.field("DES_PROCESSO").asString(), "duplicado");
    // Correcting the key amends the pending insert. The second post sends it as a new row E, and
    // the log ends up empty.
    set.field("PROCESSO").setValue(Value("E"));
    set.post();
    EXPECT_EQ(set.state(), DataSetState::Browse);
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_EQ(description(f.direct(), "E"), "duplicado");

    // A delete that finds no row: the row comes back.
    f.direct().execute("delete from QXS_PROCESSOS where PROCESSO = 'C'");
    ASSERT_TRUE(set.locate("PROCESSO", Value("C")));
    // The set still shows C although the table has lost it. The delete matches no row, counts as a
    // failure, and afterDelete cancels it.
    set.deleteRecord();
    EXPECT_EQ(reconciled.size(), 2);
    EXPECT_EQ(reconciled.last(), "Registro não encontrado ou alterado por outro usuário");
    // Only the client's copy is restored; C is still missing from the table, and the last part of
    // this test relies on that to get another failing delete.
    EXPECT_TRUE(set.locate("PROCESSO", Value("C")));
    EXPECT_EQ(set.changeCount(), 0);

    // Several changes in one apply: the good ones leave the log, the failed one stays.
    set.afterPost = nullptr;
    set.afterDelete = nullptr;
    setDescription(set, "A", "A2");
    ASSERT_TRUE(set.locate("PROCESSO", Value("C")));
    set.deleteRecord();
    // One failure is reported: the delete of C. A is committed all the same and leaves the log,
    // since there is no error limit to cancel it.
    EXPECT_EQ(set.applyUpdates(-1), 1);
    EXPECT_EQ(description(f.direct(), "A"), "A2");
    ASSERT_EQ(set.changeCount(), 1);
    EXPECT_EQ(set.deltaData().changes[0].kind, ChangeKind::Delete);
}

TEST(ProviderDb, WhereAllMissesARowChangedMeanwhileWhileKeyOnlyFindsIt) {
    RemoteFixture f;
    addProcess(f.direct(), "A", "original");
    ClientDataSet allColumns, byKey;
    // dspProcComb keeps the default update options and compares every column of this table with
    // its old value, while dspProcesso is set to compare the key alone.
    f.bind(allColumns, "TdmQxSS", "dspProcComb");
    f.bind(byKey, "TdmQxSS", "dspProcesso");
    allColumns.open();
    byKey.open();
    // Both sets were opened before this, so both remember "original" as the old description.
    f.direct().execute("update QXS_PROCESSOS set DES_PROCESSO = 'outra estação' where PROCESSO = 'A'");

    setDescription(allColumns, "A", "pelas colunas");
    f.log().take();
    // The WHERE asks for the description "original", which the row no longer has. No row is
    // updated, and that is counted as a failure instead of passing silently.
    EXPECT_EQ(allColumns.applyUpdates(-1), 1);
    EXPECT_EQ(
        updatesOf(f.log().take()),
        QStringList{"UPDATE QXS_PROCESSOS SET DES_PROCESSO = ? WHERE PROCESSO = ? AND DES_PROCESSO = ?"});
    EXPECT_EQ(allColumns.changeCount(), 1);

    // By key alone the row is found whatever its description is now, so the last writer wins and
    // the other station's text is overwritten.
    setDescription(byKey, "A", "pela chave");
    EXPECT_EQ(byKey.applyUpdates(-1), 0);
    EXPECT_EQ(updatesOf(f.log().take()),
              QStringList{"UPDATE QXS_PROCESSOS SET DES_PROCESSO = ? WHERE PROCESSO = ?"});
    EXPECT_EQ(description(f.direct(), "A"), "pela chave");
}

TEST(ProviderDb, ARowReadWithAnEmptyTextIsFoundByEveryColumn) {
    RemoteFixture f;
    f.direct().execute("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('A', '')");
    ClientDataSet allColumns;
    f.bind(allColumns, "TdmQxSS", "dspProcComb");
    allColumns.open();
    // The empty text must arrive as empty, not as NULL. Turned into NULL it would make the WHERE
    // test for IS NULL, and the row holding '' would not be found.
    ASSERT_EQ(allColumns.field("DES_PROCESSO").value(), Value(""));
    setDescription(allColumns, "A", "preenchida");
    EXPECT_EQ(allColumns.applyUpdates(0), 0);
    EXPECT_EQ(description(f.direct(), "A"), "preenchida");
}

TEST(ProviderDb, LongTextsStayOutOfTheWhereAndTimestampsMatchAtFullPrecision) {
    RemoteFixture f;
    const Timestamp when{QDate(2024, 3, 5), TimeOfDay::fromHms(7, 8, 9, 1234)};
    f.direct().execute(
        "insert into QXS_LOG (ID_COMANDO, DATA_HORA, STATUS, COMPLEMENTO, XML_ENVIADO) values (?, ?, ?, ?, "
        "?)",
        Params{Value(qint64(1)), Value(when), Value("N"), Value("12345"), Value("<MESSAGE/>")});
    // Selecting all columns puts the untouched ones into play too: each that takes part in the
    // WHERE has to match its stored value for the update to find the row.
    auto set = f.retornaDataset("select * from QXS_LOG");
    set->edit();
    set->field("STATUS").setValue(Value("L"));
    set->field("XML_RECEBIDO").setValue(Value("<RESULT/>"));
    set->post();
    f.log().take();
    // With a limit of 0 this succeeds only if the row is found, so DATA_HORA must have kept its
    // .1234 fraction on the way to the client and back.
    ASSERT_TRUE(f.applyUpdatesMem(*set, "QXS_LOG", 0)) << f.lastError().toStdString();

    const QStringList updates = updatesOf(f.log().take());
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates[0].startsWith("UPDATE QXS_LOG SET STATUS = ?, XML_RECEBIDO = ? WHERE "));
    EXPECT_TRUE(updates[0].contains("DATA_HORA = ?"));
    // In SQL a comparison with NULL is never true, so a column read as NULL has to be tested with
    // IS NULL instead of a parameter.
    EXPECT_TRUE(updates[0].contains("NOME_REGISTRO IS NULL"));
    // Only the part after WHERE is searched, because XML_RECEBIDO rightly appears in SET. Its
    // equals sign limits that check to a comparison by value.
    for (const char *longText : {"COMPLEMENTO", "XML_ENVIADO", "XML_RECEBIDO ="})
        EXPECT_FALSE(updates[0].section(" WHERE ", 1).contains(longText)) << longText;
    const auto rs = f.direct().query("select STATUS, XML_RECEBIDO from QXS_LOG");
    EXPECT_EQ(rs.rows[0][0], Value("L"));
    EXPECT_EQ(rs.rows[0][1], Value("<RESULT/>"));
}

TEST(ProviderDb, DecimalsFindTheirRowExactly) {
    RemoteFixture f;
    f.direct().execute(
        "insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (1.50, 'Soma', 'function Soma')");
    // A neighbour only 0.01 away, which must keep its name when 1.50 is updated.
    f.direct().execute("insert into QXS_FUNCAO (CODIGO, NOME) values (1.51, 'Outra')");
    auto set = f.retornaDataset("select * from QXS_FUNCAO order by CODIGO");
    EXPECT_EQ(set->field("CODIGO").def().type, FieldType::Decimal);
    EXPECT_EQ(set->field("CODIGO").def().scale, 2);
    // 1.50 arrives as 150 with scale 2, an exact number that can be compared for equality in the
    // WHERE.
    EXPECT_EQ(set->field("CODIGO").value(), Value(qxs::db::Decimal{150, 2}));
    set->edit();
    set->field("NOME").setValue(Value("Soma2"));
    set->post();
    ASSERT_TRUE(f.applyUpdatesMem(*set, "QXS_FUNCAO", 0)) << f.lastError().toStdString();
    EXPECT_EQ(f.direct().query("select NOME from QXS_FUNCAO order by CODIGO").rows[0][0], Value("Soma2"));
    EXPECT_EQ(f.direct().query("select NOME from QXS_FUNCAO order by CODIGO").rows[1][0], Value("Outra"));
}

TEST(ProviderDb, AChangeThatWouldTouchTwoRowsFailsAndIsUndone) {
    RemoteFixture f;
    // The select below reads just these two columns, so nothing in the client's data tells the
    // twins apart.
    for (int i = 0; i < 2; ++i)
        f.direct().execute("insert into QXS_LOG (ID_SERVICO, STATUS) values ('gêmeo', 'N')");
    f.direct().execute("insert into QXS_LOG (ID_SERVICO, STATUS) values ('único', 'N')");
    auto set = f.retornaDataset("select ID_SERVICO, STATUS from QXS_LOG order by ID_SERVICO");
    for (set->first(); !set->eof(); set->next()) {
        set->edit();
        set->field("STATUS").setValue(Value("L"));
        set->post();
        if (set->field("ID_SERVICO").asString() == "gêmeo") break;  // only one of the twins
    }
    // Makes sure the loop met a twin first and stopped there; had "único" sorted before it, two
    // changes would be waiting.
    ASSERT_EQ(set->changeCount(), 1);
    set->last();
    set->edit();
    set->field("STATUS").setValue(Value("L"));
    set->post();
    ASSERT_EQ(set->changeCount(), 2);

    // The twin's WHERE matches two rows, which counts as a failure. The limit of 1 accepts it, so
    // the change to "único" is still committed.
    EXPECT_TRUE(f.applyUpdatesMem(*set, "QXS_LOG", 1));
    const auto rs = f.direct().query("select ID_SERVICO, STATUS from QXS_LOG order by ID_SERVICO, STATUS");
    ASSERT_EQ(rs.rows.size(), 3u);
    // Both twins are back at N: the update that touched them was undone on its own, without taking
    // the good change along.
    EXPECT_EQ(rs.rows[0][1], Value("N"));
    EXPECT_EQ(rs.rows[1][1], Value("N"));
    EXPECT_EQ(rs.rows[2][1], Value("L"));
}

TEST(ProviderDb, QuotedNamesAndDisplayColumnsFollowTheProvider) {
    RemoteFixture f;
    addProcess(f.direct(), "OSVAT", "Ordens");
    const Timestamp when{QDate(2024, 3, 5), TimeOfDay::fromHms(8, 0, 0)};
    f.direct().execute("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO) values (?, ?)",
                       Params{Value(when), Value("OSVAT")});

    ClientDataSet set;
    f.bind(set, "TdmQxSS", "dspAgDia");
    // dspAgDia accepts a statement from the client, and this one replaces its own. The join adds
    // DES_PROCESSO, a column of another table.
    set.setCommandText(
        "select A.*, P.DES_PROCESSO from QXS_AGENDA_DIA A join QXS_PROCESSOS P on P.PROCESSO = A.PROCESSO");
    set.open();
    ASSERT_EQ(set.recordCount(), 1);
    // The flags come from the provider's options: DATAHORA is listed as key, STATUS stays out of
    // the WHERE because only the key is compared, and DES_PROCESSO is barred from updates.
    EXPECT_TRUE(set.field("DATAHORA").def().flags.inKey);
    EXPECT_FALSE(set.field("STATUS").def().flags.inWhere);
    EXPECT_FALSE(set.field("DES_PROCESSO").def().flags.inUpdate);

    set.edit();
    set.field("STATUS").setValue(Value("S"));
    // Changed on the client but left out of the UPDATE, so the text in QXS_PROCESSOS stays
    // "Ordens".
    set.field("DES_PROCESSO").setValue(Value("não se grava"));
    set.post();
    f.log().take();
    EXPECT_EQ(set.applyUpdates(-1), 0);
    EXPECT_EQ(
        updatesOf(f.log().take()),
        QStringList{"UPDATE QXS_AGENDA_DIA SET \"STATUS\" = ? WHERE \"DATAHORA\" = ? AND \"PROCESSO\" = ?"});
    EXPECT_EQ(f.direct().query("select STATUS from QXS_AGENDA_DIA").rows[0][0], Value("S"));
    EXPECT_EQ(description(f.direct(), "OSVAT"), "Ordens");

    // The provider's own statement names the table in lower case: it is used as written, never quoted.
    ClientDataSet own;
    f.bind(own, "TdmQxSS", "dspAgDia");
    own.open();
    // The provider lists DES_PROCESSO as a display column, yet its own statement does not return
    // it. Such an absent name is no error.
    EXPECT_EQ(own.findField("DES_PROCESSO"), std::nullopt);
    own.edit();
    own.field("STATUS").setValue(Value("N"));
    own.post();
    EXPECT_EQ(own.applyUpdates(-1), 0);
    // Firebird folds an unquoted name to upper case, so QXS_agenda_dia finds the table. In quotes
    // its mixed case would have to match exactly.
    EXPECT_EQ(
        updatesOf(f.log().take()),
        QStringList{"UPDATE QXS_agenda_dia SET \"STATUS\" = ? WHERE \"DATAHORA\" = ? AND \"PROCESSO\" = ?"});
    EXPECT_EQ(f.direct().query("select STATUS from QXS_AGENDA_DIA").rows[0][0], Value("N"));
}

TEST(ProviderDb, ExecuteRunsTheClientsStatementWithTypedParameters) {
    RemoteFixture f;
    addProcess(f.direct(), "A", "a");
    addProcess(f.direct(), "B", "b");
    ClientDataSet command;
    f.bind(command, "TdmConexaoMestrio", "dspExecutaDMLParamDS");
    // Parameters are matched to the statement by name, and execute() returns the number of rows
    // changed.
    command.setCommandText("update QXS_PROCESSOS set DES_PROCESSO = :DESCRICAO where PROCESSO = :PROCESSO");
    command.setParam("DESCRICAO", qxs::rpc::ParamType::Text, QCborValue(nullptr));
    command.setParam("PROCESSO", qxs::rpc::ParamType::Text, QCborValue("B"));
    EXPECT_EQ(command.execute(), 1);
    EXPECT_EQ(description(f.direct(), "B"), "");
    // description() gives empty text for NULL as well as for '', so this count proves that a null
    // Text parameter was stored as NULL, and in one row only.
    EXPECT_EQ(f.direct().query("select count(*) from QXS_PROCESSOS where DES_PROCESSO is null").rows[0][0],
              Value(1));
}
