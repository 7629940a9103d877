// The export on Firebird for real: a small configuration written byte for byte as the checked-in script,
// the round trip export → import into a fresh database → export, the trigger items, and the values that
// stop an export without touching an older script.

#include <QDir>
#include <QFile>

#include "config_script/exp_imp_conf.h"
#include "config_script/exporta_configuracao.h"
#include "config_script/importa_configuracao.h"
#include "qstring_printer.h"
#include "script_fixture.h"

namespace qxs::config {
namespace {

using testing::ScriptFirebird;

// A file that cannot be opened gives an empty array, so a comparison with it means something only
// once the expected side is known to hold data.
QByteArray leArquivo(const QString &caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// Adds a set of rows and a dump of the tables to the base fixture, which supplies the connection,
// the temporary folder and the recorded progress lines and dialogs.
class ExportaFirebird : public ScriptFirebird {
protected:
    // A small configuration with every kind of value the integration tables hold, rows that the export
    // leaves out, and one trigger.
    void configuracao(client::TdmConexaoQxSZK &alvo) {
        // The rows gather the awkward cases: an apostrophe, accents, blanks at both ends, trailing
        // line breaks, the text null next to a real null, a fractional code and a time at
        // midnight. The trigger comes last on purpose: created earlier, it would turn the
        // descriptions of the inserted processes into upper case.
        const QStringList comandos{
            "insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Ordem de serviço')",
            "insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('CLAIM', 'Garantia d''água, já')",
            "insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, DES_REGISTRO, SQL_REGISTRO, BANCO, "
            "CONEXAO, USUARIO, SENHA, HOST, POSICAO_ID) values ('OSVAT', 1, 'OS', '  com brancos  ', "
            "'select A,' || ascii_char(13) || ascii_char(10) || '  B from T' || ascii_char(13) || ascii_char(10) "
            "|| ascii_char(13) || ascii_char(10), 'F', 'origem.fdb', 'ORIGEM', 'ENC:nunca-exportada', 'host', 1)",
            "insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (1, 'WorkshopOrder')",
            "insert into QXS_WS_CAMPOS (CODIGO_WS, CODIGO_WS_CAMPO, NOME_CLASSE, NOME_CAMPO, TIPO, DESCRICAO, NIVEL) "
            "values (1, 2, 'Order', 'null', 'U', null, 3)",
            "insert into QXS_FUNCAO (CODIGO, NOME, COMANDO) values (1.5, 'Soma(a: string): string', "
            "'function Soma(a: string): string;' || ascii_char(10) || 'begin Result := a; end;')",
            "insert into QXS_AGENDA (CODIGO, PROCESSO, HORA_INICIAL, TIPO, INTERVALO_MINUTOS, DATA_PROGRAMACAO) "
            "values (1, 'OSVAT', '2026-12-18 08:30:15', 'D', 30, '2026-12-19')",
            "insert into QXS_AGENDA (CODIGO, PROCESSO, HORA_INICIAL) values (2, 'CLAIM', '2026-12-18 00:00:00')",
            "insert into QXS_PPSZK_DEPARA_OLEO (EMPRESA, CODIGO, ITEM_ESTOQUE) values (1, 'OL', 'IT')",
            "insert into QXS_LOG (ID_SERVICO) values ('fora')",
            "CREATE OR ALTER TRIGGER QXS_TESTE_EXP FOR QXS_PROCESSOS ACTIVE BEFORE INSERT OR UPDATE POSITION 5\n"
            "AS\nBEGIN\n  NEW.DES_PROCESSO = UPPER(NEW.DES_PROCESSO);\nEND",
        };
        // A failed command marks the test as failed and leaves this helper, but the test that
        // called it goes on.
        for (const QString &comando : comandos)
            ASSERT_TRUE(alvo.ExecutaDireto(comando)) << alvo.GetMensagemErro().toStdString() << comando.toStdString();
    }

    // The rows of every exported table (SENHA aside) of a database.
    QStringList linhasExportadas(client::TdmConexaoQxSZK &alvo) {
        // Flattens the tables into one list, a heading per table and then a line per row, so two
        // databases can be compared in a single check.
        QStringList todas;
        for (const char *tabela : {"QXS_PROCESSOS", "QXS_REGISTROS", "QXS_WEBSERVICES", "QXS_WS_CAMPOS",
                                   "QXS_FUNCAO", "QXS_AGENDA"}) {
            std::unique_ptr<dataset::ClientDataSet> cds;
            // Sorted by the first column, so that the order does not depend on how each database
            // stores its rows.
            EXPECT_TRUE(alvo.RetornaDataset(cds, QStringLiteral("select * from %1 order by 1").arg(tabela), QString()));
            todas.append(QLatin1String(tabela));
            for (cds->first(); !cds->eof(); cds->next()) {
                QStringList valores;
                // A null gets a word of its own; otherwise it would look the same as an empty
                // string and a mix-up of the two would go unseen.
                for (int i = 0; i < cds->fieldCount(); ++i)
                    if (cds->field(i).name() != QLatin1String("SENHA"))
                        valores.append(cds->field(i).isNull() ? QStringLiteral("<null>") : cds->field(i).asString());
                todas.append(valores.join(u'|'));
            }
        }
        return todas;
    }
};

// Compares the script as bytes, so code page, line ends, number forms and the order of the items
// are all held fixed. A wanted change of the format needs a new checked-in file.
TEST_F(ExportaFirebird, ASmallConfigurationIsWrittenByteForByteAsTheCheckedInScript) {
    configuracao(*modulo);
    const QString arquivo = pasta.file(QStringLiteral("exportada.sql"));
    ASSERT_TRUE(ExportaConfiguracao(*modulo, arquivo, true, false, &progresso)) << dialogos.textos.join(u'\n').toStdString();
    const QByteArray esperado = leArquivo(QStringLiteral(QXS_CONFIG_SCRIPT_DADOS "/configuracao_pequena.sql"));
    // Guards the next check: if the data file were missing, an empty export would compare as
    // equal.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(leArquivo(arquivo), esperado);
    EXPECT_EQ(dialogos.textos, QStringList{QStringLiteral("I: ") + kExportacaoSucesso});
    // Each table adds two lines, its name and its count, so six lines cover the first three
    // tables.
    EXPECT_EQ(progresso.linhas.mid(0, 6),
              (QStringList{"Exportando a tabela QXS_PROCESSOS", "2 registros exportados", "Exportando a tabela QXS_REGISTROS",
                           "1 registros exportados", "Exportando a tabela QXS_WEBSERVICES", "1 registros exportados"}));
    // A table without rows is still announced in the progress list, with a count of zero; the log
    // checked further down leaves it out.
    EXPECT_TRUE(progresso.linhas.contains(QStringLiteral("Exportando a tabela QXS_WS_DN")));
    EXPECT_TRUE(progresso.linhas.contains(QStringLiteral("0 registros exportados")));
    // Both this table and the next hold a row in the test data, so they are missing because the
    // export leaves them out and not because they are empty.
    EXPECT_FALSE(progresso.linhas.contains(QStringLiteral("Exportando a tabela QXS_LOG")));
    EXPECT_FALSE(progresso.linhas.contains(QStringLiteral("Exportando a tabela QXS_PPSZK_DEPARA_OLEO")));
    EXPECT_EQ(progresso.linhas.last(), QStringLiteral("Trigger QXS_TESTE_EXP exportada"));

    const QString log = logDaPasta(kLogExportacao);
    EXPECT_TRUE(log.startsWith(QStringLiteral("Início da Exportação: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nQXS_PROCESSOS registros gerados = 2\r\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("QXS_WS_DN")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Trigger QXS_TESTE_EXP exportada\r\n")));
    // The stored password starts with this prefix, so its absence shows that the value did not
    // reach the log.
    EXPECT_FALSE(log.contains(QStringLiteral("ENC:")));
    // The full listing also proves that no working file is left in the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files, QDir::Name), (QStringList{kLogExportacao, "exportada.sql"}));
}

// Follows the data in a circle: rows are compared after the import, then the trigger, and at the
// end the bytes of both scripts. A value that changes form on the way shows up in at least one of
// the three.
TEST_F(ExportaFirebird, ExportImportIntoAFreshDatabaseAndExportAgainGiveTheSameScriptAndRows) {
    configuracao(*modulo);
    const QString primeira = pasta.file(QStringLiteral("primeira.sql"));
    ASSERT_TRUE(ExportaConfiguracao(*modulo, primeira, false, false, nullptr));

    // A second server with its own database, so whatever is found there can only have come from
    // the script.
    server::testing::ServidorMestrio outro;
    ASSERT_TRUE(outro.iniciou()) << outro.log().toStdString();
    const std::unique_ptr<client::TdmConexaoQxSZK> conexaoDestino = conecta(outro.porta());
    ASSERT_TRUE(conexaoDestino);
    client::TdmConexaoQxSZK &destino = *conexaoDestino;

    const ResultadoImportacao importada = ImportaConfiguracao(destino, primeira, false, nullptr, true, false);
    ASSERT_TRUE(importada.gravada) << importada.erro.toStdString();
    EXPECT_EQ(linhasExportadas(destino), linhasExportadas(*modulo));
    // The password does not travel with the script. It is checked alone because linhasExportadas
    // skips that column on both sides.
    EXPECT_TRUE(destino.ExecutaSQLString("select SENHA from QXS_REGISTROS").isEmpty());

    // The file's trigger item, run on the fresh database, makes the same trigger.
    const QString texto = QString::fromLatin1(leArquivo(primeira));
    // The import above created no trigger from this item, so the test cuts the statement out of
    // the file and runs it itself.
    const qsizetype inicio = texto.indexOf(QStringLiteral("{TRIGGER}"));
    ASSERT_GE(inicio, 0);
    // The tag {TRIGGER} is 9 characters long: the statement begins right after it and stops before
    // the next end mark.
    const QString item = texto.mid(inicio + 9, texto.indexOf(QStringLiteral("%F$"), inicio) - inicio - 9);
    ASSERT_TRUE(destino.ExecutaDireto(item)) << destino.GetMensagemErro().toStdString();
    const QString gatilhos = QStringLiteral(
        "select trim(RDB$TRIGGER_NAME) as NOME, trim(RDB$RELATION_NAME) as TABELA, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
        "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'QXS'");
    std::unique_ptr<dataset::ClientDataSet> deOrigem, deDestino;
    ASSERT_TRUE(modulo->RetornaDataset(deOrigem, gatilhos, QString())) << modulo->GetMensagemErro().toStdString();
    ASSERT_TRUE(destino.RetornaDataset(deDestino, gatilhos, QString())) << destino.GetMensagemErro().toStdString();
    // One row on each side makes it enough to compare row 0 below.
    ASSERT_EQ(deOrigem->recordCount(), 1);
    ASSERT_EQ(deDestino->recordCount(), 1);
    // Column by column, so the table, type, position, active flag and source all have to agree.
    for (int i = 0; i < deOrigem->fieldCount(); ++i)
        EXPECT_EQ(deDestino->valueAt(0, i), deOrigem->valueAt(0, i)) << i;

    // Taken after the trigger exists in the target; otherwise the second script would lack its
    // trigger item and differ from the first.
    const QString segunda = pasta.file(QStringLiteral("segunda.sql"));
    ASSERT_TRUE(ExportaConfiguracao(destino, segunda, false, false, nullptr));
    EXPECT_EQ(leArquivo(segunda), leArquivo(primeira));
}

// EscreveValor refuses each of these values. The failure comes in the middle of an export, and the
// script already at that path has to keep its bytes.
TEST_F(ExportaFirebird, AValueNoReaderCouldGiveBackStopsTheExportAndAnOlderScriptStays) {
    const QString arquivo = pasta.write(QStringLiteral("antiga.sql"), "[EXCLUI]=N\r\n[EXPRESSA]=N\r\n");
    // comando plants the offending row, and erro is the text expected after the fixed opening of
    // the message.
    struct Caso {
        const char *nome;
        QString comando;
        QString erro;
    };
    // The part in brackets with table, column and key is what the caller's onde callback adds to
    // the message of EscreveValor. In the second case the ç does fit code page 1252; the two
    // characters at the end do not.
    const QList<Caso> casos{
        {"fim de instrucao", "insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('P1', 'a;%F$b')",
         "O valor contém a marca reservada \"%F$\" (tabela QXS_PROCESSOS, coluna DES_PROCESSO, chave PROCESSO=P1)"},
        {"fora do codigo 1252", "insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (7, 'serviço 日本')",
         "O valor contém um caractere que a página de código 1252 não tem (tabela QXS_WEBSERVICES, coluna NOME_WS, "
         "chave CODIGO_WS=7)"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The dialogs pile up from one case to the next, and the check below expects just one.
        dialogos.textos.clear();
        // Both tables are emptied so that the row of the previous case cannot be the one that
        // stops this export.
        executa("delete from QXS_PROCESSOS");
        executa("delete from QXS_WEBSERVICES");
        executa(caso.comando);
        EXPECT_FALSE(ExportaConfiguracao(*modulo, arquivo, false, false, nullptr));
        EXPECT_EQ(dialogos.textos, QStringList{QStringLiteral("E: ") + kErroGerar + caso.erro});
        EXPECT_EQ(leArquivo(arquivo), QByteArray("[EXCLUI]=N\r\n[EXPRESSA]=N\r\n"));
        // The log is written even for a failed export, but no half-finished script lies next to
        // the older one.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files, QDir::Name), (QStringList{kLogExportacao, "antiga.sql"}));
    }
}

TEST_F(ExportaFirebird, AScriptThatCannotBeCreatedIsAnInvalidFile) {
    // The folders in this path do not exist, so the file cannot be created. The user gets an
    // information message here, not the error used for a refused value.
    EXPECT_FALSE(ExportaConfiguracao(*modulo, pasta.file(QStringLiteral("nao/existe/x.sql")), false, false, nullptr));
    EXPECT_EQ(dialogos.textos, QStringList{QStringLiteral("I: ") + kArquivoInvalido});
}

}  // namespace
}  // namespace qxs::config

namespace qxs::config {
namespace {

TEST_F(ExportaFirebird, TheFormsLogicForcesNoDeleteWhenExpressAsksForAPathAndRunsBothDirections) {
    ExpImpConfLogica logica(*modulo);
    QStringList vistas;
    // Collects the lines as they are announced, for the comparison with the stored list after the
    // export.
    logica.aoAdicionar = [&vistas](const QString &linha) { vistas.append(linha); };
    logica.limpaBase = true;
    logica.setExpressa(true);
    // Switching to express clears the delete option at once, before any run.
    EXPECT_FALSE(logica.limpaBase);
    logica.limpaBase = true;  // set again while express: the run puts "Não" back
    // No path has been set yet, so the run ends by asking for one. The delete option is put back
    // even on this early way out.
    logica.executa();
    EXPECT_FALSE(logica.limpaBase);
    EXPECT_EQ(dialogos.textos, QStringList{QStringLiteral("I: ") + kInformeArquivo});
    EXPECT_TRUE(logica.linhas().isEmpty());

    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Ordem')");
    dialogos.textos.clear();
    logica.setExpressa(false);
    logica.arquivo = pasta.file(QStringLiteral("formulario.sql"));
    logica.processo = ExpImpConfLogica::Processo::Exportacao;
    logica.executa();
    EXPECT_EQ(dialogos.textos, QStringList{QStringLiteral("I: ") + kExportacaoSucesso});
    // The delete option is still off from the first part and express has just been switched off,
    // which gives N in both header lines.
    EXPECT_TRUE(leArquivo(logica.arquivo).startsWith("[EXCLUI]=N\r\n[EXPRESSA]=N\r\n"));
    EXPECT_EQ(logica.linhas().mid(0, 2), (QStringList{"Exportando a tabela QXS_PROCESSOS", "1 registros exportados"}));
    // Listeners and stored list must agree line for line; the first run added to neither.
    EXPECT_EQ(vistas, logica.linhas());

    // Changed after the export, so finding the old text again at the end proves that the import
    // wrote it.
    executa("update QXS_PROCESSOS set DES_PROCESSO = 'Mudada'");
    dialogos.textos.clear();
    logica.processo = ExpImpConfLogica::Processo::Importacao;
    logica.executa();
    // An import asks before it starts, unlike the export above, and reports success afterwards.
    EXPECT_EQ(dialogos.textos, (QStringList{QStringLiteral("C: ") + kConfirmaImportacao,
                                            QStringLiteral("I: ") + kImportacaoSucesso}));
    // The list now begins with the import, so a new run clears the lines of the one before.
    EXPECT_EQ(logica.linhas().mid(0, 2), (QStringList{"Importando a tabela QXS_PROCESSOS", "1 registros importados"}));
    EXPECT_EQ(modulo->ExecutaSQLString("select DES_PROCESSO from QXS_PROCESSOS"), QStringLiteral("Ordem"));
}

}  // namespace
}  // namespace qxs::config
