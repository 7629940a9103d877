// The trigger installer as text, through the recording executor: what each database kind runs for the
// catalogue, the SQL Server drop and create in one transaction, the error count and the closing messages,
// the enable and disable lists per kind, and the quoting of names.

#include <gtest/gtest.h>

#include "config/instalador_gatilhos.h"
#include "executor_gravador.h"

namespace qxs::config {
namespace {

using testing::AvisosGravados;
using testing::ExecutorGravador;

// One trigger per kind under the same name, and a second SQL Server trigger; texts written with CR LF.
const std::vector<Gatilho> kCatalogo = {
    {1, QStringLiteral("QXS_OS"), QStringLiteral("F"),
     QStringLiteral("CREATE OR ALTER TRIGGER QXS_OS FOR CAC_CONTATO\r\nAS BEGIN\r\n  V = :V;\r\nEND")},
    {2, QStringLiteral("QXS_OS"), QStringLiteral("O"),
     QStringLiteral("CREATE OR REPLACE TRIGGER QXS_OS\r\nBEGIN\r\n  NULL;\r\nEND;")},
    {3, QStringLiteral("QXS_OS"), QStringLiteral("S"),
     QStringLiteral("CREATE TRIGGER QXS_OS ON CAC_CONTATO\r\nAS X")},
    {4, QStringLiteral("QXS_NOVO"), QStringLiteral("S"),
     QStringLiteral("CREATE TRIGGER QXS_NOVO ON OFI\r\nAS Y")},
};

// A bank name and the exact calls expected from the executor, in order.
struct CasoInstalacao {
    const char *banco;
    QStringList chamadas;
};

// Runs the same four catalogue rows for each bank name, so a difference in the calls comes from
// the kind alone. INTERBASE and FIREBIRD lead to the same kind and expect the same text. The :V in
// the Firebird body must come out unchanged, and the line ends shrink from CR LF to LF.
TEST(InstaladorGatilhos, EachKindRunsOnlyItsOwnRowsWithoutCarriageReturns) {
    const QString existe = sql_gatilhos::consultaExistencia();
    const std::vector<CasoInstalacao> casos = {
        {"ORACLE", {"direto: CREATE OR REPLACE TRIGGER QXS_OS\nBEGIN\n  NULL;\nEND;"}},
        {"INTERBASE", {"direto: CREATE OR ALTER TRIGGER QXS_OS FOR CAC_CONTATO\nAS BEGIN\n  V = :V;\nEND"}},
        {"FIREBIRD", {"direto: CREATE OR ALTER TRIGGER QXS_OS FOR CAC_CONTATO\nAS BEGIN\n  V = :V;\nEND"}},
        // QXS_OS exists and is dropped and created in one transaction; QXS_NOVO is only created.
        {"SQLSERVER",
         {"consulta: " + existe + " [NOME=QXS_OS]", "inicia", "direto: drop trigger [QXS_OS];",
          "direto: CREATE TRIGGER QXS_OS ON CAC_CONTATO\nAS X", "comita",
          "consulta: " + existe + " [NOME=QXS_NOVO]", "direto: CREATE TRIGGER QXS_NOVO ON OFI\nAS Y"}},
    };
    for (const CasoInstalacao &caso : casos) {
        SCOPED_TRACE(caso.banco);
        ExecutorGravador executor;
        // Set for each bank, but only SQL Server asks whether a trigger exists; the other kinds
        // must show no "consulta" line.
        executor.existentes = {QStringLiteral("QXS_OS")};
        AvisosGravados avisos;
        TInstaladorGatilhos instalador(executor, QString::fromLatin1(caso.banco), avisos.sink());
        const ResultadoGatilhos resultado = instalador.AtualizaBD(kCatalogo);
        EXPECT_EQ(executor.chamadas, caso.chamadas);
        EXPECT_TRUE(resultado.ok());
        EXPECT_EQ(avisos.textos, QStringList{"I: Processo executado com sucesso!"});
    }
}

// Bank names are matched exactly: "oracle" in lower case is not ORACLE, and "I" is not a short
// form of INTERBASE. Both jobs must stop before they touch the executor.
TEST(InstaladorGatilhos, KindWithoutTriggerFormRunsNothingAndSaysSo) {
    for (const char *banco : {"I", "oracle", ""}) {
        SCOPED_TRACE(banco);
        ExecutorGravador executor;
        AvisosGravados avisos;
        TInstaladorGatilhos instalador(executor, QString::fromLatin1(banco), avisos.sink());
        const ResultadoGatilhos atualiza = instalador.AtualizaBD(kCatalogo);
        const ResultadoGatilhos desabilita = instalador.AlteraGatilhos(AcaoGatilhos::Desabilita);
        EXPECT_FALSE(atualiza.suportado);
        EXPECT_FALSE(atualiza.ok());
        EXPECT_FALSE(desabilita.suportado);
        EXPECT_TRUE(executor.chamadas.isEmpty()) << executor.chamadas.join('\n').toStdString();
        const QString texto =
            "E: Tipo de banco de dados sem suporte a gatilhos: " + QString::fromLatin1(banco);
        // One error for each of the two jobs and nothing after it: an unsupported bank gets no
        // closing message.
        EXPECT_EQ(avisos.textos, (QStringList{texto, texto}));
    }
}

// The failing text matches the create of QXS_OS but neither its drop nor the create of QXS_NOVO.
// The calls must therefore show "desfaz" in the place of "comita", and then the second trigger
// handled as usual.
TEST(InstaladorGatilhos, SqlServerFailedCreateRollsTheDropBack) {
    ExecutorGravador executor;
    executor.existentes = {QStringLiteral("QXS_OS")};
    executor.falham = {QStringLiteral("CREATE TRIGGER QXS_OS")};
    AvisosGravados avisos;
    TInstaladorGatilhos instalador(executor, QStringLiteral("SQLSERVER"), avisos.sink());
    const ResultadoGatilhos resultado = instalador.AtualizaBD(kCatalogo);

    const QString existe = sql_gatilhos::consultaExistencia();
    EXPECT_EQ(executor.chamadas, (QStringList{"consulta: " + existe + " [NOME=QXS_OS]", "inicia",
                                              "direto: drop trigger [QXS_OS];",
                                              "direto: CREATE TRIGGER QXS_OS ON CAC_CONTATO\nAS X", "desfaz",
                                              "consulta: " + existe + " [NOME=QXS_NOVO]",
                                              "direto: CREATE TRIGGER QXS_NOVO ON OFI\nAS Y"}));
    // The drop and the rollback succeed, so the failed create is the only error.
    EXPECT_EQ(resultado.erros, 1);
    EXPECT_EQ(avisos.textos,
              (QStringList{"E: Erro ao criar gatilho no banco de dados - falhou: CREATE TRIGGER QXS_OS",
                           "A: Processo executado com advertências!"}));
}

// With the drop failing and the create accepted, the transaction is committed and the error of the
// drop stays in the count.
TEST(InstaladorGatilhos, SqlServerFailedDropIsToldAndCountedAndTheCreateStillDecides) {
    ExecutorGravador executor;
    executor.existentes = {QStringLiteral("QXS_OS")};
    executor.falham = {QStringLiteral("drop trigger")};
    AvisosGravados avisos;
    TInstaladorGatilhos instalador(executor, QStringLiteral("SQLSERVER"), avisos.sink());
    const ResultadoGatilhos resultado = instalador.RecriaGatilho({kCatalogo[2]});
    // The first call is the existence look-up, which another test already compares, so it is left
    // out here.
    EXPECT_EQ(executor.chamadas.mid(1),
              (QStringList{"inicia", "direto: drop trigger [QXS_OS];",
                           "direto: CREATE TRIGGER QXS_OS ON CAC_CONTATO\nAS X", "comita"}));
    EXPECT_EQ(resultado.erros, 1);
    // The import's step has no closing message of its own.
    EXPECT_EQ(avisos.textos,
              QStringList{"E: Erro ao excluir gatilho no banco de dados - falhou: drop trigger"});
}

// When the look-up fails it is unknown whether the trigger exists, so the row must cause no
// transaction, no drop and no create.
TEST(InstaladorGatilhos, SqlServerLookupThatFailsLeavesTheRowAlone) {
    ExecutorGravador executor;
    executor.consultaFalha = true;
    AvisosGravados avisos;
    TInstaladorGatilhos instalador(executor, QStringLiteral("SQLSERVER"), avisos.sink());
    const ResultadoGatilhos resultado = instalador.RecriaGatilho({kCatalogo[2]});
    // The single call is the look-up itself.
    EXPECT_EQ(executor.chamadas.size(), 1);
    EXPECT_EQ(resultado.erros, 1);
    EXPECT_EQ(avisos.textos,
              QStringList{"E: Erro ao excluir gatilho no banco de dados - catálogo indisponível"});
}

// The third row carries a lower-case "f" and must run as well, which checks that the letter is
// compared without regard to case. The bank is given as "F", a name that selects Firebird too.
TEST(InstaladorGatilhos, OneFailingRowAmongThreeLetsTheOthersRun) {
    const std::vector<Gatilho> linhas = {
        {1, QStringLiteral("QXS_A"), QStringLiteral("F"), QStringLiteral("CREATE OR ALTER TRIGGER QXS_A")},
        {2, QStringLiteral("QXS_B"), QStringLiteral("F"), QStringLiteral("CREATE OR ALTER TRIGGER QXS_B")},
        {3, QStringLiteral("QXS_C"), QStringLiteral("f"), QStringLiteral("CREATE OR ALTER TRIGGER QXS_C")},
    };
    ExecutorGravador executor;
    executor.falham = {QStringLiteral("QXS_B")};
    AvisosGravados avisos;
    TInstaladorGatilhos instalador(executor, QStringLiteral("F"), avisos.sink());
    const ResultadoGatilhos resultado = instalador.AtualizaBD(linhas);
    // The failing statement is listed like the others, since the recorder notes a call before it
    // decides the result.
    EXPECT_EQ(executor.chamadas,
              (QStringList{"direto: CREATE OR ALTER TRIGGER QXS_A", "direto: CREATE OR ALTER TRIGGER QXS_B",
                           "direto: CREATE OR ALTER TRIGGER QXS_C"}));
    EXPECT_EQ(resultado.erros, 1);
    EXPECT_FALSE(resultado.ok());
    EXPECT_EQ(avisos.textos, (QStringList{"E: Erro ao criar gatilho no banco de dados - falhou: QXS_B",
                                          "A: Processo executado com advertências!"}));
}

// One switch job: the rows that the list query returns, the statements expected for them and the
// closing text without its type letter. A row holds the trigger's name and, for SQL Server, its
// table as well.
struct CasoAlteracao {
    const char *banco;
    AcaoGatilhos acao;
    std::vector<QStringList> lista;
    QStringList comandos;
    const char *fim;
};

// Covers both actions for each kind, along with names that need care: mixed case, a closing
// bracket and a double quote. In the SQL Server case, QXS]X becomes [QXS]]X] and T] becomes [T]]].
// The last case has an empty list, where only the query runs and the job still ends with its
// closing message.
TEST(InstaladorGatilhos, EnableAndDisableRunTheKindsStatementForEveryListedTrigger) {
    const std::vector<CasoAlteracao> casos = {
        {"ORACLE",
         AcaoGatilhos::Habilita,
         {{"QXS_OS"}, {"QXS_Misto"}},
         {R"(ALTER TRIGGER "QXS_OS" ENABLE)", R"(ALTER TRIGGER "QXS_Misto" ENABLE)"},
         "Gatilhos habilitados com sucesso!"},
        {"ORACLE",
         AcaoGatilhos::Desabilita,
         {{"QXS_OS"}},
         {R"(ALTER TRIGGER "QXS_OS" DISABLE)"},
         "Gatilhos desabilitados com sucesso!"},
        {"SQLSERVER",
         AcaoGatilhos::Habilita,
         {{"QXS_OS", "OFI_ORDEM_SERVICO"}},
         {"ENABLE TRIGGER [QXS_OS] ON [OFI_ORDEM_SERVICO]"},
         "Gatilhos habilitados com sucesso!"},
        {"SQLSERVER",
         AcaoGatilhos::Desabilita,
         {{"QXS]X", "T]"}},
         {"DISABLE TRIGGER [QXS]]X] ON [T]]]"},
         "Gatilhos desabilitados com sucesso!"},
        {"INTERBASE",
         AcaoGatilhos::Habilita,
         {{"QXS_OS"}, {R"(QXS"Q)"}},
         {R"(ALTER TRIGGER "QXS_OS" ACTIVE)", R"(ALTER TRIGGER "QXS""Q" ACTIVE)"},
         "Gatilhos habilitados com sucesso!"},
        {"IB",
         AcaoGatilhos::Desabilita,
         {{"QXS_OS"}},
         {R"(ALTER TRIGGER "QXS_OS" INACTIVE)"},
         "Gatilhos desabilitados com sucesso!"},
        {"FIREBIRD", AcaoGatilhos::Desabilita, {}, {}, "Gatilhos desabilitados com sucesso!"},
    };
    for (const CasoAlteracao &caso : casos) {
        SCOPED_TRACE(caso.banco);
        ExecutorGravador executor;
        executor.linhasDaLista = caso.lista;
        AvisosGravados avisos;
        TInstaladorGatilhos instalador(executor, QString::fromLatin1(caso.banco), avisos.sink());
        EXPECT_TRUE(instalador.AlteraGatilhos(caso.acao).ok());
        // The kind is worked out again from the same name, to know which list query the installer
        // must have sent.
        const auto tipo = db::databaseKindFromName(QString::fromLatin1(caso.banco));
        ASSERT_TRUE(tipo);
        // The list query takes no parameters, so the recorder writes empty brackets after it.
        QStringList esperadas{"consulta: " + sql_gatilhos::consultaGatilhosQxs(*tipo) + " []"};
        for (const QString &comando : caso.comandos) esperadas.append("direto: " + comando);
        EXPECT_EQ(executor.chamadas, esperadas);
        EXPECT_EQ(avisos.textos, QStringList{"I: " + QString::fromUtf8(caso.fim)});
    }
}

// Fixes the texts for Oracle and SQL Server word by word, because the recording executor never
// parses SQL and would accept a broken query. For Firebird only the system table is checked here;
// the test against a real database runs that query.
TEST(InstaladorGatilhos, EnableListsAreTheKindsCatalogueOfQxsTriggers) {
    EXPECT_EQ(sql_gatilhos::consultaGatilhosQxs(db::DatabaseKind::Oracle),
              "select TRIGGER_NAME from user_triggers where TRIGGER_NAME like 'QXS%' order by TRIGGER_NAME");
    EXPECT_EQ(sql_gatilhos::consultaGatilhosQxs(db::DatabaseKind::SqlServer),
              "select T.name, O.name from sys.triggers T join sys.objects O on T.parent_id = O.object_id "
              "where T.name like 'QXS%' order by T.name");
    EXPECT_TRUE(sql_gatilhos::consultaGatilhosQxs(db::DatabaseKind::Firebird).contains("RDB$TRIGGERS"));
    EXPECT_EQ(sql_gatilhos::consultaExistencia(),
              "select name from sys.sysobjects where xtype = 'TR' and name = :NOME");
}

// The first trigger of three fails, so the other two show that the loop goes on.
TEST(InstaladorGatilhos, AFailingSwitchIsToldAsTheDeleteErrorAndTheNextRuns) {
    ExecutorGravador executor;
    executor.linhasDaLista = {{"QXS_A"}, {"QXS_B"}, {"QXS_C"}};
    executor.falham = {QStringLiteral("QXS_A")};
    AvisosGravados avisos;
    TInstaladorGatilhos instalador(executor, QStringLiteral("ORACLE"), avisos.sink());
    const ResultadoGatilhos resultado = instalador.AlteraGatilhos(AcaoGatilhos::Desabilita);
    // One list query and three switch statements make four calls.
    EXPECT_EQ(executor.chamadas.size(), 4);
    EXPECT_EQ(resultado.erros, 1);
    EXPECT_EQ(avisos.textos, (QStringList{"E: Erro ao excluir gatilho no banco de dados - falhou: QXS_A",
                                          "I: Gatilhos desabilitados com sucesso!"}));
}

// Without the list there is nothing to switch. The job must end with the error alone, since a
// closing message would say that the triggers had been switched.
TEST(InstaladorGatilhos, AListThatCannotBeReadSwitchesNothingAndClaimsNoSuccess) {
    ExecutorGravador executor;
    executor.consultaFalha = true;
    AvisosGravados avisos;
    TInstaladorGatilhos instalador(executor, QStringLiteral("INTERBASE"), avisos.sink());
    EXPECT_EQ(instalador.AlteraGatilhos(AcaoGatilhos::Habilita).erros, 1);
    EXPECT_EQ(avisos.textos,
              QStringList{"E: Erro ao excluir gatilho no banco de dados - catálogo indisponível"});
}

// Calls the text functions directly with names that contain the quoting characters themselves.
TEST(InstaladorGatilhos, NamesAreQuotedByTheKindsRules) {
    using db::DatabaseKind;
    // The bracket inside the name is doubled, so the rest of the text, semicolon included, remains
    // part of one long identifier.
    EXPECT_EQ(sql_gatilhos::excluiGatilho(DatabaseKind::SqlServer, "QXS]; drop table X --"),
              "drop trigger [QXS]]; drop table X --];");
    // Oracle and Firebird share the double quote rule: a quote inside the name is written twice,
    // and the case is kept.
    EXPECT_EQ(sql_gatilhos::identificador(DatabaseKind::Oracle, R"(QXS"x)"), R"("QXS""x")");
    EXPECT_EQ(sql_gatilhos::identificador(DatabaseKind::Firebird, "QXS_os"), R"("QXS_os")");
    // Only the carriage return is dropped; the line feed stays in the name.
    EXPECT_EQ(sql_gatilhos::excluiGatilho(DatabaseKind::SqlServer, "QXS\r\nA"), "drop trigger [QXS\nA];");
}

// The installer is built without a notice function, so its messages must take the default way
// through mostraMensagem to the dialogs.
TEST(InstaladorGatilhos, TheDefaultSinkShowsDialogsOfTheMessagesType) {
    QList<utility::Dialogo> vistos;
    // Catches the dialogs instead of showing them. The list is captured by reference, so it has to
    // be declared before the presenter and outlive it.
    const utility::ApresentadorTemporario apresentador([&](const utility::Dialogo &dialogo) {
        vistos.append(dialogo);
        // Answers with the dialog's default button; a plain message ignores the answer.
        return dialogo.padrao;
    });
    ExecutorGravador executor;
    executor.falham = {QStringLiteral("QXS_A")};
    TInstaladorGatilhos instalador(executor, QStringLiteral("INTERBASE"));
    instalador.AtualizaBD({{1, "QXS_A", "F", "CREATE OR ALTER TRIGGER QXS_A"}});
    // One error for the failed create, then the closing warning, in that order.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0].tipo, utility::TipoDialogo::Erro);
    EXPECT_EQ(vistos[0].texto, "Erro ao criar gatilho no banco de dados - falhou: QXS_A");
    EXPECT_EQ(vistos[1].tipo, utility::TipoDialogo::Aviso);
    EXPECT_EQ(vistos[1].texto, "Processo executado com advertências!");
}

}  // namespace
}  // namespace qxs::config
