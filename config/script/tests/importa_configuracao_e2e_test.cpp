// The import on Firebird for real, through the application server: the merge rules, express and delete
// modes, the duplicate-function clean-up, passwords, the trigger step, and failures that leave the database
// exactly as it was.

#include <QDir>
#include <QFile>

#include "config/instalador_gatilhos.h"
#include "config_script/importa_configuracao.h"
#include "qstring_printer.h"
#include "script_fixture.h"
#include "server/source_password.h"

namespace qxs::config {
namespace {

using testing::ScriptFirebird;

const QString kCabecalho = QStringLiteral("[EXCLUI]=N\r\n[EXPRESSA]=N");

// Tests build a script from lines, import it with importa and then look at rows, progress, log and
// dialogs.
class ImportaFirebird : public ScriptFirebird {
protected:
    // By default nothing is deleted, no dialog appears and express is off; a test names only what
    // it changes. The progress lines are recorded in every case.
    ResultadoImportacao importa(const QString &arquivo, bool exclui = false, bool silencioso = true,
                                bool expressa = false) {
        return ImportaConfiguracao(*modulo, arquivo, exclui, &progresso, silencioso, expressa);
    }

    // A small configuration already in the target database.
    void configuracaoExistente() {
        // The old values differ from those in the scripts, so a test can tell a kept column from
        // an overwritten one. The last two rows belong to tables that no script here brings with
        // success, and serve to show what a deletion spares.
        executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Antigo')");
        executa("insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, DES_REGISTRO, BANCO, CONEXAO, "
                "USUARIO, SENHA, HOST, POSICAO_ID) values ('OSVAT', 1, 'OS', 'Antiga', 'F', 'alvo.fdb', 'ALVO', "
                "'ENC:guardada', 'alvo-host', 1)");
        executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (1, 'Antigo')");
        executa("insert into QXS_WS_CAMPOS (CODIGO_WS, CODIGO_WS_CAMPO, NOME_CLASSE, NOME_CAMPO, DESCRICAO) "
                "values (1, 1, 'Classe', 'Campo', 'descrição antiga')");
        executa("insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB) values (1, '001', 'http://antigo')");
        executa("insert into QXS_PARAMETROS_SERVICO (ID, LOGATIVO, TCP_PORTA) values (1, 'S', 211)");
        executa("insert into QXS_GRUPOS (PROCESSO, CODIGO_WS, NOME_REGISTRO, CODIGO_GRUPO) values ('OSVAT', 1, 'OS', 'G')");
        executa("insert into QXS_PPSZK_DEPARA_OLEO (EMPRESA, CODIGO, ITEM_ESTOQUE) values (1, 'OL', 'IT')");
        executa("insert into QXS_LOG (ID_SERVICO) values ('guardado')");
    }
};

// A single script mixes rows whose keys exist with new ones, so that every merge rule can be read
// from the tables afterwards.
TEST_F(ImportaFirebird, RowsAreMergedByKeyAndTheTargetsConnectionsAndServiceParametersStay) {
    configuracaoExistente();
    // OSVAT meets an existing row while CLAIM is new. The mark in Garantia it#$%@s stands for an
    // apostrophe, and the function's text runs over several lines to test that the reader joins
    // them again.
    const QString arquivo = script({
        kCabecalho,
        "insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)",
        " values ('OSVAT','Novo');%F$",
        "insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)",
        " values ('CLAIM','Garantia it#$%@s');%F$",
        "insert into QXS_REGISTROS (PROCESSO,CODIGO_WS,NOME_REGISTRO,DES_REGISTRO,BANCO,CONEXAO,USUARIO,SENHA,HOST,POSICAO_ID)",
        " values ('OSVAT',1,'OS','Nova','O','origem','ORIGEM',null,'origem-host',2);%F$",
        "insert into QXS_REGISTROS (PROCESSO,CODIGO_WS,NOME_REGISTRO,BANCO,SENHA)",
        " values ('CLAIM',2,'CL','F','senha clara');%F$",
        "insert into QXS_WS_CAMPOS (CODIGO_WS,CODIGO_WS_CAMPO,NOME_CLASSE,NOME_CAMPO)",
        " values (1,1,'Classe','Campo novo');%F$",
        "insert into QXS_PARAMETROS_SERVICO (ID,LOGATIVO,TCP_PORTA)",
        " values (1,'N',999);%F$",
        "insert into QXS_PARAMETROS_SERVICO (ID,LOGATIVO,TCP_PORTA)",
        " values (2,'N',233);%F$",
        "insert into QXS_FUNCAO (CODIGO,NOME,COMANDO)",
        " values (1.00,'Soma','function Soma(a: string): string;\r\nbegin\r\n  Result := a;\r\nend;\r\n\r\n');%F$",
    });
    const ResultadoImportacao resultado = importa(arquivo);
    ASSERT_TRUE(resultado.gravada) << resultado.erro.toStdString();
    // There is no trigger in the catalogue at this point; having nothing to create counts as
    // success.
    EXPECT_TRUE(resultado.gatilhosCriados);

    // CLAIM was inserted with its apostrophe restored, and OSVAT got the new description instead
    // of a second row.
    EXPECT_EQ(linhas("select PROCESSO, DES_PROCESSO from QXS_PROCESSOS order by 1"),
              (QStringList{"CLAIM|Garantia it's", "OSVAT|Novo"}));
    // The five connection columns of an existing record stay; every other column follows the file.
    EXPECT_EQ(linhas("select DES_REGISTRO, BANCO, CONEXAO, USUARIO, SENHA, HOST, POSICAO_ID from QXS_REGISTROS "
                     "where PROCESSO = 'OSVAT'"),
              QStringList{"Nova|F|alvo.fdb|ALVO|ENC:guardada|alvo-host|2"});
    // A clear password of a new record reaches the table encrypted.
    const QString senha = modulo->ExecutaSQLString("select SENHA from QXS_REGISTROS where PROCESSO = 'CLAIM'");
    // The prefix alone would also be there if the wrong text had been encrypted, so the next check
    // decrypts it.
    EXPECT_TRUE(senha.startsWith(QStringLiteral("ENC:"))) << senha.toStdString();
    EXPECT_EQ(server::decifraSenhaOrigem(senha), std::optional<QString>(QStringLiteral("senha clara")));
    // A column the statement does not name becomes null.
    EXPECT_EQ(linhas("select NOME_CAMPO, DESCRICAO from QXS_WS_CAMPOS"), QStringList{"Campo novo|<null>"});
    // Row 1 exists and keeps S and 211 although the file says N and 999. Row 2 is new and is taken
    // as written.
    EXPECT_EQ(linhas("select ID, LOGATIVO, TCP_PORTA from QXS_PARAMETROS_SERVICO order by ID"),
              (QStringList{"1|S|211", "2|N|233"}));
    // Quoted values come back as they were written, trailing line breaks included.
    EXPECT_EQ(modulo->ExecutaSQLString("select COMANDO from QXS_FUNCAO"),
              QStringLiteral("function Soma(a: string): string;\r\nbegin\r\n  Result := a;\r\nend;\r\n\r\n"));

    // The service parameters count one row although the file has two, because the existing one was
    // not touched. With no trigger to create, no trigger line follows.
    EXPECT_EQ(progresso.linhas,
              (QStringList{"Importando a tabela QXS_PROCESSOS", "2 registros importados",
                           "Importando a tabela QXS_REGISTROS", "2 registros importados",
                           "Importando a tabela QXS_WS_CAMPOS", "1 registros importados",
                           "Importando a tabela QXS_PARAMETROS_SERVICO", "1 registros importados",
                           "Importando a tabela QXS_FUNCAO", "1 registros importados"}));
    const QString log = logDaPasta(kLogImportacao);
    EXPECT_TRUE(log.startsWith(QStringLiteral("Início da Importação: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Importando a tabela QXS_REGISTROS\r\n2 registros importados\r\n")));
    // The script carries this password in clear text, so the log must not repeat the values it
    // imports.
    EXPECT_FALSE(log.contains(QStringLiteral("senha clara")));
    EXPECT_TRUE(dialogos.textos.isEmpty()) << dialogos.textos.join(u'\n').toStdString();
}

TEST_F(ImportaFirebird, AnExpressImportChangesOnlyTheExpressTables) {
    configuracaoExistente();
    // Whole rows of the two tables that express mode has to leave alone, read before the import.
    const QStringList antes = linhas("select * from QXS_WEBSERVICES") + linhas("select * from QXS_WS_DN");
    // The script tries a change to an existing service, a new service and a new address; only the
    // process may arrive.
    const QString arquivo = script({
        kCabecalho,
        "insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)",
        " values ('OSVAT','Expresso');%F$",
        "insert into QXS_WEBSERVICES (CODIGO_WS,NOME_WS)",
        " values (1,'Mudado');%F$",
        "insert into QXS_WEBSERVICES (CODIGO_WS,NOME_WS)",
        " values (2,'Novo');%F$",
        "insert into QXS_WS_DN (CODIGO_WS,NUMERO_DN,ENDERECOWEB)",
        " values (1,'001','http://mudado');%F$",
    });
    const ResultadoImportacao resultado = importa(arquivo, false, true, true);
    // Statements for the other tables are passed over and not refused, so the import still counts
    // as written.
    ASSERT_TRUE(resultado.gravada) << resultado.erro.toStdString();
    EXPECT_EQ(modulo->ExecutaSQLString("select DES_PROCESSO from QXS_PROCESSOS"), QStringLiteral("Expresso"));
    // The row counts as well as the values have to match, so this also catches the added service
    // 2.
    EXPECT_EQ(linhas("select * from QXS_WEBSERVICES") + linhas("select * from QXS_WS_DN"), antes);
}

TEST_F(ImportaFirebird, DeleteModeEmptiesTheDeleteSetButKeepsServiceParametersPriceListsAndTheLog) {
    configuracaoExistente();
    // Delete mode is asked for in the header and again in the call below. The file brings a single
    // process.
    const QString arquivo = script({
        "[EXCLUI]=S",
        "[EXPRESSA]=N",
        "insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)",
        " values ('NOVO','Só este');%F$",
    });
    const ResultadoImportacao resultado = importa(arquivo, true);
    ASSERT_TRUE(resultado.gravada) << resultado.erro.toStdString();
    // The old process is gone without being named in the file, which a merge would not do.
    EXPECT_EQ(linhas("select PROCESSO from QXS_PROCESSOS"), QStringList{"NOVO"});
    // None of these tables occurs in the script, so the deletion covers a fixed set and not just
    // what the file brings.
    for (const char *vazia : {"QXS_REGISTROS", "QXS_WEBSERVICES", "QXS_WS_CAMPOS", "QXS_WS_DN", "QXS_GRUPOS"})
        EXPECT_EQ(modulo->ExecutaSQLInteger(QStringLiteral("select count(*) from ") + QLatin1String(vazia)), 0) << vazia;
    // These three rows come from configuracaoExistente. Losing them would cost the target its
    // service settings, its price list data and its log.
    EXPECT_EQ(modulo->ExecutaSQLInteger("select count(*) from QXS_PARAMETROS_SERVICO"), 1);
    EXPECT_EQ(modulo->ExecutaSQLInteger("select count(*) from QXS_PPSZK_DEPARA_OLEO"), 1);
    EXPECT_EQ(modulo->ExecutaSQLInteger("select count(*) from QXS_LOG"), 1);
}

TEST_F(ImportaFirebird, DuplicateFunctionNamesEmptyTheFunctionTableOnlyWhenTheFileBringsFunctions) {
    // Three functions, two of which share a name under different codes. The codes keep them apart
    // as rows, so the duplicate shows only in the name.
    const auto semeia = [this] {
        executa("delete from QXS_FUNCAO");
        executa("insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (1, 'Dup', 'function Dup: string; a')");
        executa("insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (2, 'Dup', 'function Dup: string; b')");
        executa("insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (3, 'Outra', 'function Outra: string;')");
    };
    semeia();
    // This file has no functions. Emptying the table here would lose them with nothing to take
    // their place, so all three must remain.
    const ResultadoImportacao semFuncoes = importa(script({kCabecalho, "insert into QXS_PROCESSOS (PROCESSO)",
                                                           " values ('A');%F$"}));
    ASSERT_TRUE(semFuncoes.gravada) << semFuncoes.erro.toStdString();
    EXPECT_EQ(modulo->ExecutaSQLInteger("select count(*) from QXS_FUNCAO"), 3);

    const ResultadoImportacao comFuncoes = importa(script({kCabecalho, "insert into QXS_FUNCAO (CODIGO,NOME,COMANDO)",
                                                           " values (7.00,'Nova','function Nova: string;');%F$"}));
    ASSERT_TRUE(comFuncoes.gravada) << comFuncoes.erro.toStdString();
    // Outra is gone too, although its name was unique: the whole table is emptied, not only the
    // duplicates. The code written as 7.00 is read back as 7.
    EXPECT_EQ(linhas("select CODIGO, NOME from QXS_FUNCAO"), QStringList{"7|Nova"});

    // Without duplicates the table is merged, not emptied.
    const ResultadoImportacao semDuplicadas = importa(script(
        {kCabecalho, "insert into QXS_FUNCAO (CODIGO,NOME,COMANDO)", " values (8.00,'Mais','function Mais: string;');%F$"}));
    ASSERT_TRUE(semDuplicadas.gravada) << semDuplicadas.erro.toStdString();
    // Function 7 was left by the import before and 8 is new. Had the table been emptied again,
    // only 8 would be here.
    EXPECT_EQ(linhas("select CODIGO, NOME from QXS_FUNCAO order by CODIGO"), (QStringList{"7|Nova", "8|Mais"}));
}

// Each case ends the same valid script with one bad item and expects the error, the dialogs and
// the log to agree, with no trace in the database.
TEST_F(ImportaFirebird, AnyFailureLeavesTheDatabaseAsItWasAndNamesTheStatementsLine) {
    configuracaoExistente();
    const QStringList doisPrimeiros{
        kCabecalho,
        "insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)",
        " values ('OSVAT','Mudou');%F$",
        "insert into QXS_WEBSERVICES (CODIGO_WS,NOME_WS)",
        " values (9,'Novo');%F$",
    };
    // ultimas holds the lines added after the good statements.
    struct Caso {
        const char *nome;
        QStringList ultimas;
        QString erro;  // the text after "Erro ao importar arquivo. "
    };
    // The first cases break the form that SeparaInsercao expects; with the open quote, for
    // example, the list reads 'X','aberta and RestauraValor finds no closing quote for the second
    // value. The file cut short has no end mark, so proximo returns it as incomplete. The later
    // cases are well formed but do not fit the database: an unknown column, a word in a number
    // column, a table from outside the configuration and one without a primary key.
    const QList<Caso> casos{
        {"sem insert into", {"update QXS_PROCESSOS set DES_PROCESSO = 'x';%F$"}, "Instrução sem \"insert into\" (linha 7)"},
        {"sem parenteses", {"insert into QXS_PROCESSOS values 1;%F$"},
         "Instrução sem a lista de colunas entre \"(\" e \")\" (linha 7)"},
        {"sem values", {"insert into QXS_PROCESSOS (PROCESSO)", " select 1 from RDB$DATABASE;%F$"},
         "Instrução sem \" values (\" (linha 7)"},
        {"contagens diferentes", {"insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)", " values ('X');%F$"},
         "Instrução com 2 colunas e 1 valores (linha 7)"},
        {"aspa aberta no fim", {"insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)", " values ('X','aberta);%F$"},
         "Valor entre aspas sem a aspa de fechamento (linha 7)"},
        {"arquivo cortado", {"insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)", " values ('X','Y'"},
         "O arquivo terminou antes do \"%F$\" da instrução (linha 7)"},
        {"coluna que a tabela nao tem", {"insert into QXS_PROCESSOS (PROCESSO,NAO_HA)", " values ('X','Y');%F$"},
         "A tabela QXS_PROCESSOS não tem a coluna NAO_HA (linha 7)"},
        {"valor que nao converte", {"insert into QXS_REGISTROS (PROCESSO,CODIGO_WS,NOME_REGISTRO)", " values ('X',um,'R');%F$"},
         "Valor inválido para a coluna CODIGO_WS (linha 7)"},
        {"tabela de fora", {"insert into GER_USUARIO (USUARIO,LOGIN)", " values (1,'intruso');%F$"},
         "A tabela GER_USUARIO não pertence à configuração do sistema (linha 7)"},
        {"tabela sem chave", {"insert into QXS_LOG (ID_SERVICO)", " values ('x');%F$"},
         "A tabela QXS_LOG não tem chave primária (linha 7)"},
    };
    // Taken once before the loop. As each case has to leave the database in this state, the next
    // can start without new rows.
    const QStringList antes = fotografia();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        dialogos.textos.clear();
        const QString arquivo = script(doisPrimeiros + caso.ultimas);
        // Not silent, so that the question and the error dialog are both shown and can be checked.
        const ResultadoImportacao resultado = importa(arquivo, false, false);
        EXPECT_FALSE(resultado.gravada);
        EXPECT_FALSE(resultado.gatilhosCriados);
        EXPECT_EQ(resultado.erro, caso.erro);
        // The question comes first even for a bad file, and the error follows it; no success
        // message may appear.
        EXPECT_EQ(dialogos.textos,
                  (QStringList{QStringLiteral("C: ") + kConfirmaImportacao, QStringLiteral("E: ") + kErroImportar + caso.erro}))
            << dialogos.textos.join(u'\n').toStdString();
        // The log closes with the same text, so the reason can still be found once the dialog is
        // gone.
        EXPECT_TRUE(logDaPasta(kLogImportacao).endsWith(caso.erro + QStringLiteral("\r\n")));
        EXPECT_EQ(fotografia(), antes);
    }
}

// In the cases above the import itself finds the error. Here the text is well formed and the
// database refuses a row, so the changes already sent for the first two tables have to be rolled
// back.
TEST_F(ImportaFirebird, AThirdTableThatTheServerRefusesUndoesTheFirstTwo) {
    configuracaoExistente();
    const QStringList antes = fotografia();
    // The last statement brings a fourth table that would be accepted, which would show up if the
    // import went on after the refusal.
    const QString arquivo = script({
        kCabecalho,
        "insert into QXS_PROCESSOS (PROCESSO,DES_PROCESSO)",
        " values ('NOVO','Novo');%F$",
        "insert into QXS_WEBSERVICES (CODIGO_WS,NOME_WS)",
        " values (9,'Novo');%F$",
        // BANCO holds one character: the database refuses the row when the table is applied.
        "insert into QXS_REGISTROS (PROCESSO,CODIGO_WS,NOME_REGISTRO,BANCO)",
        " values ('NOVO',9,'R','FIREBIRD');%F$",
        "insert into QXS_VERSAO (PROGRAMA,VERSAO)",
        " values ('Ajustor','1.0');%F$",
    });
    const ResultadoImportacao resultado = importa(arquivo, false, false);
    EXPECT_FALSE(resultado.gravada);
    // The wording belongs to the database, so the test asks only for some text and then checks
    // that the dialog repeats it.
    EXPECT_FALSE(resultado.erro.isEmpty());
    ASSERT_EQ(dialogos.textos.size(), 2);
    EXPECT_EQ(dialogos.textos[1], QStringLiteral("E: ") + kErroImportar + resultado.erro);
    EXPECT_FALSE(dialogos.textos.join(u'\n').contains(kImportacaoSucesso));
    EXPECT_EQ(fotografia(), antes);
    // A transaction left open would take in whatever is done next on this connection.
    EXPECT_FALSE(modulo->EmTransacao());
}

TEST_F(ImportaFirebird, CatalogueTriggersAreCreatedAfterTheCommitAndTheFilesItemsNeverRun) {
    // The trigger replaces the description on insert, so a single new row shows whether it is
    // really at work and not merely listed.
    const QString criacao = QStringLiteral(
        "CREATE OR ALTER TRIGGER QXS_TESTE_PROC FOR QXS_PROCESSOS ACTIVE BEFORE INSERT POSITION 0\r\n"
        "AS\r\nBEGIN\r\n  NEW.DES_PROCESSO = 'via gatilho';\r\nEND");
    QString comando = criacao;
    // Does by hand what EscreveValor does on export: the command goes into a quoted value, where a
    // plain apostrophe would end it.
    comando.replace(u'\'', QStringLiteral("#$%@"));
    // Two triggers arrive by different ways, one as a row of QXS_GATILHO and one as a trigger item
    // of the file. Only the first may end up in the database.
    const QString arquivo = script({
        kCabecalho,
        "insert into QXS_GATILHO (ID_GATILHO,NOME,BANCO,COMANDO)",
        " values (1,'QXS_TESTE_PROC','F','" + comando + "');%F$",
        "{TRIGGER}CREATE OR ALTER TRIGGER QXS_SO_NO_ARQUIVO FOR QXS_VERSAO ACTIVE BEFORE INSERT POSITION 0",
        "AS",
        "BEGIN",
        "  NEW.VERSAO = 'x';",
        "END%F$",
    });
    const ResultadoImportacao resultado = importa(arquivo, false, false);
    ASSERT_TRUE(resultado.gravada) << resultado.erro.toStdString();
    EXPECT_TRUE(resultado.gatilhosCriados);
    // Both names start with QXS, so the query would list the second trigger if it had been
    // created. The 0 after the name means that the trigger is not inactive.
    EXPECT_EQ(linhas("select trim(RDB$TRIGGER_NAME), RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where "
                     "RDB$TRIGGER_NAME starting with 'QXS' order by 1"),
              QStringList{"QXS_TESTE_PROC|0"});
    // Written after the import; the text escrito has to be replaced by the trigger.
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('T', 'escrito')");
    EXPECT_EQ(modulo->ExecutaSQLString("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'T'"),
              QStringLiteral("via gatilho"));
    // The trigger item of the file adds no table line and no count; the trigger step has a line of
    // its own after the tables.
    EXPECT_EQ(progresso.linhas, (QStringList{"Importando a tabela QXS_GATILHO", "1 registros importados",
                                             "Importando Triggers"}));
    EXPECT_EQ(dialogos.textos, (QStringList{QStringLiteral("C: ") + kConfirmaImportacao,
                                            QStringLiteral("I: ") + kImportacaoSucesso}));
}

TEST_F(ImportaFirebird, ASilentImportShowsNoDialogEvenWhenATriggerFailsOrTheFileIsMissing) {
    // This row is already in the target and not in the script, so the trigger step works from the
    // catalogue table and not just from imported rows. Its command is not valid SQL.
    executa("insert into QXS_GATILHO (ID_GATILHO, NOME, BANCO, COMANDO) values (1, 'QXS_RUIM', 'F', 'CREATE nada')");
    const ResultadoImportacao resultado =
        importa(script({kCabecalho, "insert into QXS_VERSAO (PROGRAMA,VERSAO)", " values ('Semeio','2');%F$"}));
    // The rows are committed before the triggers are made, so a bad trigger is reported by the
    // second flag and does not undo the data.
    EXPECT_TRUE(resultado.gravada) << resultado.erro.toStdString();
    EXPECT_FALSE(resultado.gatilhosCriados);
    ASSERT_FALSE(progresso.linhas.isEmpty());
    // In silent mode the progress list and the log are where this failure can be seen, so both are
    // checked.
    EXPECT_TRUE(progresso.linhas.last().startsWith(kErroCriarGatilho)) << progresso.linhas.last().toStdString();
    EXPECT_TRUE(logDaPasta(kLogImportacao).contains(kErroCriarGatilho));

    progresso.linhas.clear();
    const ResultadoImportacao semArquivo = importa(pasta.file(QStringLiteral("nao-existe.sql")));
    // executada is false when an import did not start at all, here because there is no file to
    // read.
    EXPECT_FALSE(semArquivo.executada);
    // The message that would otherwise be a dialog goes to the progress list.
    EXPECT_EQ(progresso.linhas, QStringList{kArquivoInvalido});
    // Covers both imports of this test, as the dialogs were not cleared between them.
    EXPECT_TRUE(dialogos.textos.isEmpty()) << dialogos.textos.join(u'\n').toStdString();
}

TEST_F(ImportaFirebird, AnsweringNoToTheConfirmationChangesNothing) {
    // Sets the answer that the recorded dialogs give, so the import below must not be silent or
    // the question would not be asked.
    dialogos.resposta = utility::BotaoNao;
    const ResultadoImportacao resultado =
        importa(script({kCabecalho, "insert into QXS_PROCESSOS (PROCESSO)", " values ('A');%F$"}), false, false);
    // A refusal is told apart from a failed import by this flag and leaves no error dialog behind.
    EXPECT_FALSE(resultado.executada);
    EXPECT_EQ(modulo->ExecutaSQLInteger("select count(*) from QXS_PROCESSOS"), 0);
    EXPECT_EQ(dialogos.textos, QStringList{QStringLiteral("C: ") + kConfirmaImportacao});
    // The log is created only after a yes, so a refused import does not wipe the log of an earlier
    // one.
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(kLogImportacao)));
}

}  // namespace
}  // namespace qxs::config
