/*
 * Loads the trigger catalogue into a client dataset whose before-post hook numbers new rows, and
 * runs the installer that updates, enables or disables triggers on the remote database.
 * CarregaGatilhosCadastro has to succeed before rows are edited, because it creates the dataset
 * and attaches the hook. The catalogue, the next id and the installer all go through the
 * connection given to the constructor.
 */
#include "config/cadastro_gatilhos.h"

#include "config/mensagens.h"

namespace qxs::config {

namespace {
const QString kCatalogoCompleto = QStringLiteral("select * from QXS_GATILHO order by BANCO, ID_GATILHO");
const QString kProximoId = QStringLiteral("select coalesce(max(ID_GATILHO), 0) + 1 from QXS_GATILHO");
}  // namespace

QStringList bancosDeGatilho() {
    return {QStringLiteral("O"), QStringLiteral("S"), QStringLiteral("F")};
}

CadastroGatilhosLogica::CadastroGatilhosLogica(client::TdmConexaoQxSZK &conexao)
    : conexao_(conexao), executor_(conexao) {}

bool CadastroGatilhosLogica::CarregaGatilhosCadastro() {
    cdsPvGatilhos.reset();
    if (!conexao_.RetornaDataset(cdsPvGatilhos, kCatalogoCompleto, QStringLiteral("QXS_GATILHO"))) {
        mostraMensagem(utility::TipoDialogo::Erro, conexao_.GetMensagemErro());
        return false;
    }
    // The reset above drops the old dataset with its hook, so the hook is attached after each
    // load. It captures this, so the dataset must not be posted to once this object is gone.
    cdsPvGatilhos->beforePost = [this](dataset::ClientDataSet &cds) { return cdsGatilhoBeforePost(cds); };
    return true;
}

qint64 CadastroGatilhosLogica::ProximoIdGatilho() {
    const qint32 proximo = conexao_.ExecutaSQLInteger(kProximoId);
    // Zero stands for failure, as a valid next id is at least 1: an empty table gives 0 + 1.
    return proximo > 0 ? proximo : 0;
}

// A row without an id gets the next one; when it cannot be read the post is refused with the server's text.
std::optional<QString> CadastroGatilhosLogica::cdsGatilhoBeforePost(dataset::ClientDataSet &cds) {
    dataset::Field id = cds.field(QStringLiteral("ID_GATILHO"));
    // A row that has an id keeps it, so editing never renumbers.
    if (!id.isNull()) return std::nullopt;
    const qint64 proximo = ProximoIdGatilho();
    if (proximo == 0) {
        const QString erro = client::kErroGravarRegistro + conexao_.GetMensagemErro();
        mostraMensagem(utility::TipoDialogo::Erro, erro);
        return erro;
    }
    id.setValue(db::Value(proximo));
    return std::nullopt;
}

ResultadoGatilhos CadastroGatilhosLogica::btnAtualizaClick() {
    TInstaladorGatilhos instalador(executor_, conexao_.sPbBancoRemoto);
    // Without a loaded catalogue the installer gets an empty list.
    return instalador.AtualizaBD(cdsPvGatilhos ? gatilhosDoConjunto(*cdsPvGatilhos) : std::vector<Gatilho>{});
}

ResultadoGatilhos CadastroGatilhosLogica::btnHabilitaClick(bool habilita) {
    TInstaladorGatilhos instalador(executor_, conexao_.sPbBancoRemoto);
    return instalador.AlteraGatilhos(habilita ? AcaoGatilhos::Habilita : AcaoGatilhos::Desabilita);
}

}  // namespace qxs::config
