/*
 * Writes the configuration tables and triggers of a database to a script of insert statements that
 * the importer can read back. ExportaConfiguracao opens the output, writes two header flags and
 * hands the rest to Exportador, which takes tables, columns, keys and triggers from the catalogue
 * and writes rows first, triggers last. Errors travel as exceptions back to ExportaConfiguracao,
 * which gives up the whole output, so a failure halfway leaves no partial script. The progress
 * list is optional.
 */
#include "config_script/exporta_configuracao.h"

#include <QSaveFile>
#include <memory>

#include "client/conexao_qxszk.h"
#include "config/instalador_gatilhos.h"
#include "config/mensagens.h"
#include "config_script/catalogo_banco.h"
#include "config_script/importa_configuracao.h"
#include "config_script/log_script.h"
#include "config_script/progresso_script.h"
#include "config_script/script_valores.h"
#include "dataset/client_data_set.h"
#include "rtl/codepage.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

const QString kQuebra = QStringLiteral("\r\n");
const QString kInicioExportacao = QStringLiteral("Início da Exportação: ");
const QString kExportandoTabela = QStringLiteral("Exportando a tabela ");
const QString kRegistrosExportados = QStringLiteral(" registros exportados");
const QString kRegistrosGerados = QStringLiteral(" registros gerados = ");
const QString kTabelaRegistros = QStringLiteral("QXS_REGISTROS");
const QString kColunaSenha = QStringLiteral("SENHA");

class Exportador {
public:
    Exportador(client::TdmConexaoQxSZK &conexao, QSaveFile &script, LogScript &log, ProgressoScript *progresso)
        : conexao_(conexao), script_(script), log_(log), progresso_(progresso) {}

    // Tables go before triggers: on import the first trigger item makes the importer report the
    // count of the table still open, which is complete by then because no insert follows.
    void executa() {
        ExecutorConexao executor(conexao_);
        const CatalogoBanco catalogo(conexao_, executor);
        for (const QString &tabela : tabelas(catalogo)) {
            const QStringList colunas = catalogo.Colunas(tabela);
            ExportaTabela(ListaColunasTabela(tabela, colunas), tabela, colunas, catalogo.BuscaChavePrimaria(tabela));
        }
        for (const GatilhoBanco &gatilho : catalogo.Gatilhos()) exportaGatilho(gatilho);
    }

private:
    void informa(const QString &linha) {
        if (progresso_) progresso_->adiciona(linha);
    }

    void escreve(const QString &texto) {
        const QByteArray bytes = rtl::toCodePage(texto, rtl::kCodePageWindowsLatin1);
        if (script_.write(bytes) != bytes.size()) throw ErroScript(script_.errorString());
    }

    // The export set: the three first tables, then the catalogue's others in name order.
    static QStringList tabelas(const CatalogoBanco &catalogo) {
        const QStringList fora = TabelasForaDaExportacao();
        QStringList doBanco = catalogo.Tabelas();
        doBanco.sort();
        QStringList lista;
        // Both loops compare upper-cased names but keep the catalogue's spelling. The three first
        // tables are also in TabelasForaDaExportacao, which stops the second loop from adding them
        // again: QXS_FUNCAO, QXS_LOG and QXS_PROCESSOS in the database give the list
        // QXS_PROCESSOS, QXS_FUNCAO.
        for (const QString &primeira : TabelasExportadasPrimeiro())
            for (const QString &tabela : doBanco)
                if (tabela.toUpper() == primeira) lista.append(tabela);
        for (const QString &tabela : doBanco) {
            const QString nome = tabela.toUpper();
            if (!fora.contains(nome) && !nome.startsWith(kPrefixoListasPreco)) lista.append(tabela);
        }
        return lista;
    }

    // Table T with columns A and B gives "insert into T (A,B)". The text is built once per table
    // and repeated for each row, and its column order must match the select in ExportaTabela.
    static QString ListaColunasTabela(const QString &tabela, const QStringList &colunas) {
        QStringList nomes;
        for (const QString &coluna : colunas) nomes.append(coluna.trimmed());
        return QStringLiteral("insert into ") + tabela.trimmed() + QStringLiteral(" (") + nomes.join(u',') + u')';
    }

    void ExportaTabela(const QString &linhaInsert, const QString &tabela, const QStringList &colunas,
                       const QStringList &chave) {
        informa(kExportandoTabela + tabela);
        QStringList selecionadas;
        // Selecting the columns by name, in the order of the insert list, is what makes value n
        // belong to column n; a "select *" would leave that to the database.
        for (const QString &coluna : colunas) selecionadas.append(NomeEntreAspas(coluna));
        QStringList ordem;
        for (const QString &coluna : chave) ordem.append(NomeEntreAspas(coluna));
        QString consulta = QStringLiteral("select ") + selecionadas.join(QStringLiteral(", ")) +
                           QStringLiteral(" from ") + NomeEntreAspas(tabela);
        // Ordering by the key makes two exports of the same data list their rows alike; a table
        // without a key comes in whatever order the server returns.
        if (!ordem.isEmpty()) consulta += QStringLiteral(" order by ") + ordem.join(QStringLiteral(", "));
        std::unique_ptr<dataset::ClientDataSet> cds;
        if (!conexao_.RetornaDataset(cds, consulta, QString())) throw ErroScript(conexao_.GetMensagemErro());

        const dataset::FieldDefs &campos = cds->fieldDefs();
        const bool semSenha = tabela.toUpper() == kTabelaRegistros;
        for (int linha = 0; linha < cds->recordCount(); ++linha) {
            QStringList valores;
            for (int campo = 0; campo < campos.size(); ++campo) {
                // SENHA of QXS_REGISTROS stays in the statement as a null, so columns and values
                // still line up while the stored value does not reach the file.
                if (semSenha && campos[campo].name.toUpper() == kColunaSenha) {
                    valores.append(kValorNulo);
                    continue;
                }
                valores.append(EscreveValor(cds->valueAt(linha, campo), campos[campo].type, [&] {
                    return onde(tabela, campos[campo].name, *cds, linha, chave);
                }));
            }
            escreve(linhaInsert + kQuebra + QStringLiteral(" values (") + valores.join(u',') + kFimValores + kQuebra);
        }
        // An empty table gets no log line, yet the progress list still shows it with 0 records.
        if (cds->recordCount() > 0) log_.escreve(tabela + kRegistrosGerados + QString::number(cds->recordCount()));
        informa(QString::number(cds->recordCount()) + kRegistrosExportados);
    }

    // "tabela T, coluna C, chave K=1,L=x": where a refused value is.
    static QString onde(const QString &tabela, const QString &coluna, const dataset::ClientDataSet &cds, int linha,
                        const QStringList &chave) {
        QStringList partes;
        for (const QString &nome : chave) {
            const int indice = dataset::fieldIndex(cds.fieldDefs(), nome);
            partes.append(nome + u'=' + (indice < 0 ? QString() : cds.valueAt(linha, indice).toString()));
        }
        return QStringLiteral("tabela %1, coluna %2, chave %3").arg(tabela, coluna, partes.join(u','));
    }

    void exportaGatilho(const GatilhoBanco &gatilho) {
        // An item ends at its first "%F$", and a header mark would make the reader drop it.
        for (const QString &marca : {kFimInstrucao, kCabecalhoExclui, kCabecalhoExpressa})
            if (gatilho.texto.contains(marca))
                throw ErroScript(
                    QStringLiteral("O texto do gatilho %1 contém a marca reservada \"%2\"").arg(gatilho.nome, marca));
        // Tested before writing, because escreve converts to code page 1252 and could not keep
        // such a character. Refusing it ends the export with the trigger's name in the message.
        if (!CabeNoCodigo1252(gatilho.texto))
            throw ErroScript(
                QStringLiteral("O texto do gatilho %1 contém um caractere que a página de código 1252 não tem")
                    .arg(gatilho.nome));
        escreve(kItemGatilho + gatilho.texto + kFimInstrucao + kQuebra);
        const QString linha = QStringLiteral("Trigger ") + gatilho.nome + QStringLiteral(" exportada");
        informa(linha);
        log_.escreve(linha);
    }

    client::TdmConexaoQxSZK &conexao_;
    QSaveFile &script_;
    LogScript &log_;
    ProgressoScript *progresso_;
};

}  // namespace

// Names are in upper case because tabelas() looks them up by the upper-cased table name.
// QXS_PROCESSOS, QXS_REGISTROS and QXS_WEBSERVICES are listed although they are exported: they
// come in through TabelasExportadasPrimeiro, and removing them here would write them twice.
QStringList TabelasForaDaExportacao() {
    return {QStringLiteral("QXS_LOG"),
            QStringLiteral("QXS_PROCESSOS"),
            QStringLiteral("QXS_REGISTROS"),
            QStringLiteral("QXS_WEBSERVICES"),
            QStringLiteral("QXS_ORDER_ENV"),
            QStringLiteral("QXS_WARRANTY_DELSET"),
            QStringLiteral("QXS_WARRANTY_ENV"),
            QStringLiteral("QXS_ENVIO"),
            QStringLiteral("QXS_MONITOR"),
            QStringLiteral("QXS_RETORNO"),
            QStringLiteral("QXS_COMANDO"),
            QStringLiteral("QXS_PPSZK_CATEGORIA"),
            QStringLiteral("QXS_PPSZK_COMBUSTIVEL"),
            QStringLiteral("QXS_PPSZK_DEPARA_OLEO"),
            QStringLiteral("QXS_PPSZK_MODELO"),
            QStringLiteral("QXS_PPSZK_MOTOR"),
            QStringLiteral("QXS_PPSZK_MOTOR_MODELO"),
            QStringLiteral("QXS_PPSZK_OLEO"),
            QStringLiteral("QXS_PPSZK_XML"),
            QStringLiteral("QXS_PPSZK_AGRUPAMENTO"),
            QStringLiteral("QXS_PPSZK_FILTRO"),
            QStringLiteral("QXS_PPSZK_GRAXA"),
            QStringLiteral("QXS_PPSZK_SERVICOS")};
}

// The order of this list is their order in the file. A name added here must also go into
// TabelasForaDaExportacao; one the database lacks is skipped.
QStringList TabelasExportadasPrimeiro() {
    return {QStringLiteral("QXS_PROCESSOS"), QStringLiteral("QXS_REGISTROS"), QStringLiteral("QXS_WEBSERVICES")};
}

bool ExportaConfiguracao(client::TdmConexaoQxSZK &conexao, const QString &arquivo, bool exclui, bool expressa,
                         ProgressoScript *progresso) {
    // QSaveFile writes to a temporary file and replaces the target at commit(), so an existing
    // script at this path survives a failed export.
    QSaveFile script(arquivo);
    if (!script.open(QIODevice::WriteOnly)) {
        mostraMensagem(utility::TipoDialogo::Informacao, kArquivoInvalido);
        return false;
    }
    LogScript log(arquivo, kLogExportacao);
    try {
        // With exclui true and expressa false, the first line ends in "=S" and the second in "=N".
        // Both flags are just recorded here: neither changes which tables are exported.
        const QString cabecalho = kCabecalhoExclui + (exclui ? QStringLiteral("=S") : QStringLiteral("=N")) + kQuebra +
                                  kCabecalhoExpressa + (expressa ? QStringLiteral("=S") : QStringLiteral("=N")) + kQuebra;
        if (script.write(cabecalho.toLatin1()) != cabecalho.size()) throw ErroScript(script.errorString());
        log.escreveInicio(kInicioExportacao);
        Exportador(conexao, script, log, progresso).executa();
        if (!script.commit()) throw ErroScript(script.errorString());
    } catch (const std::exception &erro) {
        script.cancelWriting();
        const ErroScript *doScript = dynamic_cast<const ErroScript *>(&erro);
        const QString texto = doScript ? doScript->texto() : QString::fromStdString(erro.what());
        log.escreve(texto);
        mostraMensagem(utility::TipoDialogo::Erro, kErroGerar + texto);
        return false;
    }
    mostraMensagem(utility::TipoDialogo::Informacao, kExportacaoSucesso);
    return true;
}

}  // namespace qxs::config
