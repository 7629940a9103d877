#pragma once

// The logic of the processes and records editor: the processes, their records and the records' field
// mappings (the engine module's sets, each post and delete saved at once), the field tree, the trigger
// links of a process, the runs of a record's queries on its source database, the record's test (a command
// for the dealer's sender, or the documents built and posted from this program), one listener pass, the
// staging and return tables, and the free query on the integration database.

#include <QList>
#include <QSet>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

#include "arvore_campos.h"
#include "dataset/client_data_set.h"
#include "ferramentas_processos.h"

namespace qxs::services {
class TdmSvColExp;
}

namespace qxs::config {

// The form's own texts.
inline const QString kConexaoOk = QStringLiteral("Conexão Ok!");
inline const QString kErroTentativaConexao = QStringLiteral("Erro na Tentativa de Conexão!");
inline const QString kErroExecucaoSql = QStringLiteral("Erro na Execução do SQL\r");
inline const QString kSemSqlListener = QStringLiteral("Sem SQL definido para o listener!");
inline const QString kErroIncluirRegistro = QStringLiteral("Erro ao incluir o registro!\n\r");
inline const QString kErroExcluirRegistro = QStringLiteral("Erro ao excluir o registro!\n\r");
inline const QString kSemNumeroDNComando =
    QStringLiteral("A empresa/revenda do usuário não possui Número DN (ZKB_PARAMETRO).");
inline const QString kAbrirEnvio = QStringLiteral("Abrir Envio");
inline const QString kFecharEnvio = QStringLiteral("Fechar Envio");
inline const QString kAbrirRetorno = QStringLiteral("Abrir Retorno");
inline const QString kFecharRetorno = QStringLiteral("Fechar Retorno");

// The web-service field chosen for a mapping, as its read-only information shows it: the class " / " the field
// " (" its kind ('U' "Único", 'A' "Array") " / " its node kind ('N' "Nodo", 'A' "Atributo", 'T' "Texto") ")",
// a line break and its description. A letter outside these lists is shown as stored.
struct CampoWebService {
    QString classe;     // NOME_CLASSE
    QString campo;      // NOME_CAMPO
    QString tipo;       // TIPO (TIPOC of the mappings)
    QString tipoValor;  // TIPO_VALOR
    QString descricao;  // DESCRICAO
};
QString InformacaoCampoWebService(const CampoWebService &campo);

class LogicaProcessos {
public:
    explicit LogicaProcessos(services::TdmSvColExp &modulo);
    ~LogicaProcessos();
    LogicaProcessos(const LogicaProcessos &) = delete;
    LogicaProcessos &operator=(const LogicaProcessos &) = delete;

    // Loads the trigger lists, opens the free-query row, the processes, the web services and all their
    // fields, and remembers the memory in use. The current process and record follow the sets' cursors
    // from here on.
    void FormShow();
    // Closes the form's sets.
    void FormClose();

    // The current process's or record's row changed (called by the sets' listeners; public for the form).
    void dtsProcessoDataChange();
    void dtsRegistroDataChange();

    // ---- Field mappings
    const QList<NoArvore> &arvore() const { return arvore_; }
    // Moves the field mappings to the node's row when its id is above 0 and not the last one followed.
    void dtsSaidaDataChange(qint64 id);
    // After the field navigator's Post: the mappings are read again.
    void DBNavigator4Click();
    // "Incluir Todos": a mapping for every field of the record's web service that has none yet. Nothing
    // without a current record or with a record without web-service code.
    void btnTodosClick();

    // ---- Source queries
    void btnTesteClick();
    void btnExecutaClick();
    void btnExecutaListenerClick();
    // One listener pass for the current record (double click on its listener query); the dealer number is
    // asked for when the module has none.
    void DBMemo5DblClick();

    // ---- The record's test ("Testar")
    void btnTestarClick();
    const QString &sPbCompSQL() const { return sPbCompSQL_; }

    // ---- Trigger links
    dataset::ClientDataSet *cdsPvGrGatilho() { return cdsPvGrGatilho_.get(); }
    dataset::ClientDataSet *cdsPvGatilho() { return cdsPvGatilho_.get(); }
    void CarregaGatilhos();
    void AtualizaGatilhosDisponiveis();
    // Links every catalogue row of the selected available name to the current process.
    void btnIncluirClick();
    // Removes the links of the selected name from the current process only.
    void btnExcluirClick();

    // ---- Auxiliary tables
    // Open or close the staging (return) view; the button's new caption.
    QString btnAFSAPEnvioClick();
    QString btnLimpaSAPEnvioClick();
    QString btnAFSAPRetornoClick();
    QString btnLimpaSAPRetornoClick();
    // The free query's result (null before the first "Open").
    dataset::ClientDataSet *cdsLivre() { return cdsLivre_.get(); }
    struct ResultadoOpen {
        bool aberto = false;
        QString areaTransferencia;  // CAMPO_BLOB of the first row, when the result has that column
        bool temAreaTransferencia = false;
        QString barraStatus;  // "Tempo de execução: " + seconds
    };
    ResultadoOpen btnOpenIClick();
    void btnExecIClick();
    // The clipboard's text; empty when no result is open.
    QString btnCopiaClick();
    // Asks for a script file ("Arquivos SQL (*.sql)") and runs it; a cancelled choice does nothing.
    void btnExecArqIClick();
    // "Ver Memória": the memory in use when the form was shown and now.
    void btnMemoriaClick() const;

    services::TdmSvColExp &modulo() { return modulo_; }

    // Told before the form's own lists (the trigger lists, the free query's result) are replaced (a window
    // lets go of them) and after; and after the field tree was built again.
    std::function<void()> antesDeTrocarListas;
    std::function<void()> listasTrocadas;
    std::function<void()> arvoreMontada;

private:
    void troca(const std::function<void()> &acao);
    bool conectaOrigem();
    void executaOrigem(const QString &sql);
    void postaSqlLivre();
    void GravaComandoTeste(const QString &complemento);
    void EnviaRegistroTeste(bool soGera, const QString &codigo, const QString &complemento,
                            const QString &valorIdentificador);
    void MontaArvoreCampos();
    QString processoAtual();
    QString textoRegistro(const char *campo);
    void reabreCampos();

    services::TdmSvColExp &modulo_;
    QString sPbCompSQL_;
    std::size_t cLcInicial_ = 0;
    qint64 iPvUltID_ = 0;
    QList<NoArvore> arvore_;
    std::unique_ptr<dataset::ClientDataSet> cdsPvGrGatilho_;
    std::unique_ptr<dataset::ClientDataSet> cdsPvGatilho_;
    std::unique_ptr<dataset::ClientDataSet> cdsLivre_;
    int ouvinteProcesso_ = -1;
    int ouvinteRegistro_ = -1;
    QString chaveProcesso_;
    QString chaveRegistro_;
};

}  // namespace qxs::config
