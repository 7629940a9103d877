/*
 * Merges a configuration script into the database inside one transaction, then recreates the
 * triggers. ImportaConfiguracao asks for confirmation unless silent, reads the whole file and runs
 * Importador, which takes the items in file order, keeps one table in memory at a time and sends
 * its changes to the server when another table or the end of the file arrives. Rows are matched by
 * primary key: known ones are edited, new ones appended. An exception rolls back deletions and
 * rows together. The trigger step comes after the commit, so its failure leaves the imported data
 * in place.
 */
#include "config_script/importa_configuracao.h"

#include <QFile>
#include <QHash>
#include <memory>

#include "client/conexao_qxszk.h"
#include "config/instalador_gatilhos.h"
#include "config_script/catalogo_banco.h"
#include "config_script/log_script.h"
#include "config_script/progresso_script.h"
#include "config_script/script_leitor.h"
#include "dataset/client_data_set.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

const QString kImportandoTabela = QStringLiteral("Importando a tabela ");
const QString kRegistrosImportados = QStringLiteral(" registros importados");
const QString kImportandoGatilhos = QStringLiteral("Importando Triggers");
const QString kInicioImportacao = QStringLiteral("Início da Importação: ");
const QString kTabelaFuncoes = QStringLiteral("QXS_FUNCAO");
const QString kTabelaParametrosServico = QStringLiteral("QXS_PARAMETROS_SERVICO");
const QString kTabelaRegistros = QStringLiteral("QXS_REGISTROS");
// Columns of QXS_REGISTROS that a merge leaves out when the row already exists. The exporter
// writes SENHA as null, and without this list that null would replace the stored value. A newly
// appended row takes them from the file.
const QStringList kConexaoDoRegistro{QStringLiteral("BANCO"), QStringLiteral("CONEXAO"), QStringLiteral("USUARIO"),
                                     QStringLiteral("SENHA"), QStringLiteral("HOST")};
// Deleted in this order, after the sorted rest. All three are also in TabelasForaDaExclusao, which
// keeps them from being listed, and deleted, twice.
const QStringList kExcluidasPorUltimo{QStringLiteral("QXS_REGISTROS"), QStringLiteral("QXS_WEBSERVICES"),
                                      QStringLiteral("QXS_PROCESSOS")};
constexpr int kMaximoColunasChave = 8;

// Numbers are compared by value, so 1 and 1.0 do not count as a change; null equals null alone,
// which keeps it apart from an empty text.
bool iguais(const db::Value &a, const db::Value &b, dataset::FieldType tipo) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (dataset::isNumericType(tipo)) return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

// The text of a row's key, to find it again.
QString textoChave(const QList<db::Value> &valores, const QList<int> &chave, const dataset::FieldDefs &campos) {
    QString texto;
    // The 0x1f closing each part keeps "ab","c" apart from "a","bc". Null gets its own mark so
    // that it differs from an empty text, and 17 digits keep two different doubles from sharing a
    // text. A key of 5 and null becomes "5", 0x1f, 0x01, 0x1f.
    for (int i : chave) {
        const db::Value &v = valores[i];
        if (v.isNull())
            texto += QStringLiteral("\x01");
        else if (dataset::isNumericType(campos[i].type))
            texto += QString::number(v.toDouble(), 'g', 17);
        else
            texto += v.toString();
        texto += QChar(0x1f);
    }
    return texto;
}

// The table being merged: all its rows as read, changed in place, and an index of them by key.
struct TabelaAtual {
    QString nome;
    std::unique_ptr<dataset::ClientDataSet> cds;
    QList<int> chave;                 // the key columns' field indexes
    QHash<QString, int> linhaDaChave;  // key text → row number (recNo)
    bool contagemInformada = false;
};

class Importador {
public:
    Importador(client::TdmConexaoQxSZK &conexao, ProgressoScript *progresso, LogScript &log, bool expressa)
        : conexao_(conexao), progresso_(progresso), log_(log), expressa_(expressa) {}

    void executa(const QByteArray &conteudo, bool exclui) {
        if (!conexao_.IniciaTransacao()) throw ErroScript(conexao_.GetMensagemErro());
        ExecutorConexao executor(conexao_);
        const CatalogoBanco catalogo(conexao_, executor);
        catalogo_ = &catalogo;
        // The name index must be filled before excluiConfiguracao and abreTabela, which both look
        // tables up in it. The deletion runs inside the transaction, so a later error brings the
        // old rows back.
        for (const QString &tabela : catalogo.Tabelas()) tabelasDoBanco_.insert(tabela.toUpper(), tabela);
        if (exclui) excluiConfiguracao();

        LeitorScript leitor(conteudo);
        while (const std::optional<ItemScript> item = leitor.proximo()) {
            try {
                // A last item without its end mark means a cut file; throwing here undoes what was
                // already imported instead of committing a part.
                if (!item->completo)
                    throw ErroScript(QStringLiteral("O arquivo terminou antes do \"%F$\" da instrução"));
                // The trigger text in the file is not run: the item is just reported, and
                // recriaGatilhos later works from the database's own catalogue rows.
                if (item->tipo == ItemScript::Tipo::Gatilho)
                    informaGatilhos();
                else
                    ImportaTabela(SeparaInsercao(item->texto));
            } catch (const ErroScript &erro) {
                // Adds the item's file line, as in " (linha 12)". The previous table is applied
                // while the next one opens, so a failure there carries the line of the statement
                // that opened the new table, and one from the closing finalizaTabela carries none.
                throw ErroScript(erro.texto() + QStringLiteral(" (linha %1)").arg(item->linha));
            } catch (const std::exception &erro) {
                throw ErroScript(QString::fromStdString(erro.what()) + QStringLiteral(" (linha %1)").arg(item->linha));
            }
        }
        finalizaTabela();
        if (!conexao_.ComitaTransacao()) throw ErroScript(conexao_.GetMensagemErro());
        catalogo_ = nullptr;
    }

private:
    void informa(const QString &linha) {
        if (progresso_) progresso_->adiciona(linha);
        log_.escreve(linha);
    }

    void excluiConfiguracao() {
        const QStringList fora = TabelasForaDaExclusao();
        QStringList tabelas;
        for (const QString &tabela : tabelasDoBanco_) {
            const QString nome = tabela.toUpper();
            if (!fora.contains(nome) && !nome.startsWith(kPrefixoListasPreco)) tabelas.append(tabela);
        }
        tabelas.sort();
        for (const QString &ultima : kExcluidasPorUltimo)
            if (tabelasDoBanco_.contains(ultima)) tabelas.append(tabelasDoBanco_.value(ultima));
        for (const QString &tabela : tabelas)
            if (!conexao_.ExecutaDML(QStringLiteral("delete from ") + NomeEntreAspas(tabela), false))
                throw ErroScript(kErroDeletarBase);
    }

    // The function table is emptied when a name occurs in more than one of its rows (the file refills it).
    void limpaFuncoesDuplicadas(const QString &tabela) {
        std::unique_ptr<dataset::ClientDataSet> repetidos;
        if (!conexao_.RetornaDataset(repetidos,
                                     QStringLiteral("select NOME from ") + NomeEntreAspas(tabela) +
                                         QStringLiteral(" group by NOME having count(*) > 1"),
                                     QString()))
            throw ErroScript(kErroDeletarFuncoes);
        if (repetidos->isEmpty()) return;
        if (!conexao_.ExecutaDML(QStringLiteral("delete from ") + NomeEntreAspas(tabela), false))
            throw ErroScript(kErroDeletarFuncoes);
    }

    // Acts on the first trigger item alone. The open table's count is told now, so that it
    // precedes the trigger line in the list; its changes are still applied later, by
    // finalizaTabela.
    void informaGatilhos() {
        if (gatilhosInformados_) return;
        gatilhosInformados_ = true;
        if (atual_.cds) {
            informa(QString::number(atual_.cds->changeCount()) + kRegistrosImportados);
            atual_.contagemInformada = true;
        }
        informa(kImportandoGatilhos);
    }

    void finalizaTabela() {
        if (!atual_.cds) return;
        const int alteracoes = atual_.cds->changeCount();
        if (!atual_.contagemInformada) informa(QString::number(alteracoes) + kRegistrosImportados);
        if (alteracoes > 0 && !conexao_.ApplyUpdatesMem(*atual_.cds, atual_.nome, 0))
            throw ErroScript(conexao_.GetMensagemErro());
        atual_ = {};
    }

    void abreTabela(const QString &nomeArquivo) {
        const QString nome = nomeArquivo.toUpper();
        if (!nome.startsWith(kPrefixoTabelas) || !tabelasDoBanco_.contains(nome))
            throw ErroScript(QStringLiteral("A tabela %1 não pertence à configuração do sistema").arg(nomeArquivo));
        const QString tabela = tabelasDoBanco_.value(nome);
        // The previous table must reach the server first: if the file comes back to a table later,
        // the select below then reads the rows merged earlier.
        finalizaTabela();
        informa(kImportandoTabela + tabela);
        // Done once per import and before the select below: if duplicates empty the table, the
        // dataset and its key index must be read afterwards, or they would hold rows that are
        // gone. A second check could delete rows imported earlier in the same run.
        if (nome == kTabelaFuncoes && !funcoesVerificadas_) {
            funcoesVerificadas_ = true;
            limpaFuncoesDuplicadas(tabela);
        }
        // Built aside in nova and moved to atual_ once the key is checked and indexed, so a
        // half-prepared table does not become the current one.
        TabelaAtual nova;
        nova.nome = tabela;
        if (!conexao_.RetornaDataset(nova.cds, QStringLiteral("select * from ") + NomeEntreAspas(tabela),
                                     QString()))
            throw ErroScript(conexao_.GetMensagemErro());
        const QStringList chave = catalogo_->BuscaChavePrimaria(tabela);
        if (chave.isEmpty()) throw ErroScript(QStringLiteral("A tabela %1 não tem chave primária").arg(tabela));
        if (chave.size() > kMaximoColunasChave)
            throw ErroScript(QStringLiteral("A chave primária da tabela %1 tem mais de %2 colunas")
                                 .arg(tabela)
                                 .arg(kMaximoColunasChave));
        const dataset::FieldDefs &campos = nova.cds->fieldDefs();
        for (const QString &coluna : chave) {
            const int indice = dataset::fieldIndex(campos, coluna);
            if (indice < 0) throw ErroScript(QStringLiteral("A tabela %1 não tem a coluna %2").arg(tabela, coluna));
            nova.chave.append(indice);
        }
        // The index holds recNo values, counted from 1, while valueAt counts from 0: row 0 is
        // stored as 1, and ImportaTabela subtracts 1 to read it.
        for (int linha = 0; linha < nova.cds->recordCount(); ++linha) {
            QList<db::Value> valores;
            for (int campo = 0; campo < campos.size(); ++campo) valores.append(nova.cds->valueAt(linha, campo));
            nova.linhaDaChave.insert(textoChave(valores, nova.chave, campos), linha + 1);
        }
        atual_ = std::move(nova);
    }

    void ImportaTabela(const Insercao &insercao) {
        if (!atual_.cds || insercao.tabela.toUpper() != atual_.nome.toUpper()) abreTabela(insercao.tabela);
        dataset::ClientDataSet &cds = *atual_.cds;
        const dataset::FieldDefs &campos = cds.fieldDefs();

        // The statement's row: every column it does not name is null.
        QList<db::Value> valores(campos.size());
        // insercao.colunas and insercao.valores run in parallel. Columns left out matter too: when
        // merging over a stored row, their null replaces what the row held.
        for (qsizetype i = 0; i < insercao.colunas.size(); ++i) {
            const int indice = dataset::fieldIndex(campos, insercao.colunas[i]);
            if (indice < 0)
                throw ErroScript(
                    QStringLiteral("A tabela %1 não tem a coluna %2").arg(atual_.nome, insercao.colunas[i]));
            valores[indice] = ConverteValor(insercao.valores[i], campos[indice]);
        }

        const QString nome = atual_.nome.toUpper();
        // Tested after the conversion, so in an express import a statement for a skipped table is
        // still checked, and an unknown column in it still ends the import.
        if (expressa_ && !TabelasExpressas().contains(nome)) return;
        const QString chave = textoChave(valores, atual_.chave, campos);
        const auto existente = atual_.linhaDaChave.constFind(chave);
        if (existente != atual_.linhaDaChave.cend()) {
            // Existing rows of this table stay as they are; the file can add rows to it but not
            // change them.
            if (nome == kTabelaParametrosServico) return;
            cds.setRecNo(*existente);
            // Differences are collected before edit(), so an identical row is not posted and does
            // not count as a change. With (1, A, B) stored and (1, A, C) incoming, just field 2 is
            // set.
            QList<int> mudadas;
            for (int i = 0; i < campos.size(); ++i) {
                if (nome == kTabelaRegistros && kConexaoDoRegistro.contains(campos[i].name)) continue;
                if (!iguais(cds.valueAt(*existente - 1, i), valores[i], campos[i].type)) mudadas.append(i);
            }
            if (mudadas.isEmpty()) return;
            cds.edit();
            for (int i : mudadas) cds.field(i).setValue(valores[i]);
            cds.post();
            return;
        }
        cds.append();
        for (int i = 0; i < campos.size(); ++i)
            if (!valores[i].isNull()) cds.field(i).setValue(valores[i]);
        cds.post();
        // The new row is last, so its recNo equals the count after post(): 10 rows before give 11.
        // Indexing it makes a repeated key in the file find this row instead of appending another.
        atual_.linhaDaChave.insert(chave, cds.recordCount());
    }

    client::TdmConexaoQxSZK &conexao_;
    ProgressoScript *progresso_;
    LogScript &log_;
    bool expressa_;
    const CatalogoBanco *catalogo_ = nullptr;
    QHash<QString, QString> tabelasDoBanco_;  // upper-cased name → the catalogue's name
    TabelaAtual atual_;
    bool gatilhosInformados_ = false;
    bool funcoesVerificadas_ = false;
};

void mostra(utility::TipoDialogo tipo, const QString &texto) {
    utility::Dialogo dialogo;
    dialogo.tipo = tipo;
    dialogo.texto = texto;
    utility::mostraDialogo(dialogo);
}

bool confirma() {
    utility::Dialogo dialogo;
    dialogo.tipo = utility::TipoDialogo::Confirmacao;
    dialogo.texto = kConfirmaImportacao;
    dialogo.botoes = utility::BotaoSim | utility::BotaoNao;
    dialogo.padrao = utility::BotaoNao;
    return utility::mostraDialogo(dialogo) == utility::BotaoSim;
}

// The trigger step after the commit: the catalogue's rows of the server's kind, created one by one. A
// silent import tells the failures to its progress list and log.
bool recriaGatilhos(client::TdmConexaoQxSZK &conexao, bool silencioso, ProgressoScript *progresso, LogScript &log) {
    std::unique_ptr<dataset::ClientDataSet> cds;
    if (!conexao.RetornaDataset(cds, kConsultaCatalogoGatilhos, QString())) {
        const QString texto = kErroCriarGatilho + conexao.GetMensagemErro();
        if (progresso && silencioso) progresso->adiciona(texto);
        log.escreve(texto);
        if (!silencioso) avisoPorDialogo(utility::TipoDialogo::Erro, texto);
        return false;
    }
    AvisoGatilhos aviso = avisoPorDialogo;
    if (silencioso)
        aviso = [progresso, &log](utility::TipoDialogo, const QString &texto) {
            if (progresso) progresso->adiciona(texto);
            log.escreve(texto);
        };
    ExecutorConexao executor(conexao);
    TInstaladorGatilhos instalador(executor, conexao.sPbBancoRemoto, aviso);
    return instalador.RecriaGatilho(gatilhosDoConjunto(*cds)).ok();
}

}  // namespace

// Upper-case names of tables that a clearing import leaves alone, save for the three in
// kExcluidasPorUltimo, which are deleted at the end. QXS_LOG, for one, keeps its rows.
QStringList TabelasForaDaExclusao() {
    return {QStringLiteral("QXS_LOG"),          QStringLiteral("QXS_PARAMETROS_SERVICO"),
            QStringLiteral("QXS_PROCESSOS"),    QStringLiteral("QXS_REGISTROS"),
            QStringLiteral("QXS_WEBSERVICES"),  QStringLiteral("QXS_ORDER_ENV"),
            QStringLiteral("QXS_WARRANTY_DELSET"), QStringLiteral("QXS_WARRANTY_ENV"),
            QStringLiteral("QXS_ENVIO"),        QStringLiteral("QXS_MONITOR"),
            QStringLiteral("QXS_RETORNO"),      QStringLiteral("QXS_COMANDO")};
}

QStringList TabelasExpressas() {
    return {QStringLiteral("QXS_CAMPOS_REGISTROS"), QStringLiteral("QXS_CONFIG_OUVEX"), QStringLiteral("QXS_FUNCAO"),
            QStringLiteral("QXS_GATILHO"),          QStringLiteral("QXS_PROCESSOS"),    QStringLiteral("QXS_PROCESSO_GATILHO"),
            QStringLiteral("QXS_REGISTROS"),        QStringLiteral("QXS_WS_CAMPOS"),    QStringLiteral("QXS_VERSAO")};
}

// The result tells how far the import got: executada is not set after a refused confirmation or a
// file that does not open, gravada is set after the commit, and gatilhosCriados reports the
// trigger step.
ResultadoImportacao ImportaConfiguracao(client::TdmConexaoQxSZK &conexao, const QString &arquivo, bool exclui,
                                        ProgressoScript *progresso, bool silencioso, bool expressa) {
    ResultadoImportacao resultado;
    if (!silencioso && !confirma()) return resultado;

    QFile script(arquivo);
    if (!script.open(QIODevice::ReadOnly)) {
        resultado.erro = kArquivoInvalido;
        if (silencioso) {
            if (progresso) progresso->adiciona(kArquivoInvalido);
            LogScript(arquivo, kLogImportacao).escreve(kArquivoInvalido);
        } else {
            mostra(utility::TipoDialogo::Informacao, kArquivoInvalido);
        }
        return resultado;
    }
    const QByteArray conteudo = script.readAll();
    script.close();
    resultado.executada = true;

    LogScript log(arquivo, kLogImportacao);
    log.escreveInicio(kInicioImportacao);
    try {
        Importador(conexao, progresso, log, expressa).executa(conteudo, exclui);
        resultado.gravada = true;
    } catch (const std::exception &erro) {
        const ErroScript *doScript = dynamic_cast<const ErroScript *>(&erro);
        resultado.erro = doScript ? doScript->texto() : QString::fromStdString(erro.what());
        // Undo first, then tell: the error dialog waits for the user and would otherwise hold the
        // transaction open.
        conexao.RollbackTransacao();
        log.escreve(resultado.erro);
        if (silencioso) {
            if (progresso) progresso->adiciona(kErroImportar + resultado.erro);
        } else {
            mostra(utility::TipoDialogo::Erro, kErroImportar + resultado.erro);
        }
        return resultado;
    }
    resultado.gatilhosCriados = recriaGatilhos(conexao, silencioso, progresso, log);
    if (!silencioso) mostra(utility::TipoDialogo::Informacao, kImportacaoSucesso);
    return resultado;
}

}  // namespace qxs::config
