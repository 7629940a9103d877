// The endpoint tests of QXS_WS_DN and the collector probe.

#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

#include "common/log_file.h"
#include "http/http.h"
#include "rtl/clock.h"
#include "rtl/codepage.h"
#include "rtl/text.h"
#include "services/rotinas_envio.h"
#include "services/rotinas_teste.h"
#include "services/sv_col_exp.h"

namespace qxs::services {

namespace {

constexpr int kArquivosFalhaMantidos = 5;
// Used both to name the files and to find the old ones for cleanup, so the two can't drift apart.
const QString kPrefixoFalha = QStringLiteral("RetTesteWebService");

// Appends the text to the failure file of this moment; errors are ignored.
void GravaArquivoFalha(const QString &pasta, const QString &texto) {
    // The name carries the time, and append mode keeps both texts when two failures fall on the
    // same one.
    QFile arquivo(
        QDir(pasta).filePath(kPrefixoFalha + DataHoraCompacta(rtl::now()) + QStringLiteral(".xml")));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    arquivo.write(rtl::toCodePage(texto + QStringLiteral("\r\n"), rtl::kCodePageWindowsLatin1));
}

}  // namespace

// Tests each endpoint marked PENDENTE for this dealer and stores OK or ERRO in the same field,
// which takes the row out of the next call's query.
void TdmSvColExp::VerificaTestePendente() {
    // The dealer number goes into the text quoted, as the self-saving set takes no parameters.
    std::unique_ptr<dataset::ClientDataSet> pendentes;
    const QString consulta =
        QStringLiteral("select * from QXS_WS_DN where TESTE = 'PENDENTE' and NUMERO_DN = ") +
        rtl::quotedStr(sPbNumeroDN);
    if (!conexao_.RetornaDataset(pendentes, consulta, QStringLiteral("QXS_WS_DN")))
        throw std::runtime_error(conexao_.GetMensagemErro().toStdString());
    for (pendentes->first(); !pendentes->eof(); pendentes->next()) {
        const QString endereco = pendentes->field(QStringLiteral("ENDERECOWEB")).asString();
        // The row must be in edit state before the field is set, and each row is posted before the
        // next endpoint is tried.
        pendentes->edit();
        pendentes->field(QStringLiteral("TESTE"))
            .setAsString(Servico_AtivoZel(endereco) ? QStringLiteral("OK") : QStringLiteral("ERRO"));
        pendentes->post();
    }
}

// Posts the test message for this address and judges the answer. HTTP errors and unexpected
// answers give false and leave a file in the program's folder; an empty answer gives false without
// a file, as there is no text to keep. Exceptions other than HttpError pass on to the caller.
bool TdmSvColExp::Servico_AtivoZel(const QString &endereco) {
    // Old failure files are cleared before the post, so a file written by this test is not among
    // those considered.
    common::ApagaArquivosAntigos(QDir(PastaPrograma).filePath(kPrefixoFalha + QStringLiteral("*.xml")),
                                 kArquivosFalhaMantidos);
    QString resposta;
    try {
        resposta = PostaTexto(endereco, MensagemTesteEndpoint(endereco, sPbNumeroDN), OpcoesHttp.conexao,
                              OpcoesHttp.respostaTeste, OpcoesHttp.arquivoCA);
    } catch (const http::HttpError &erro) {
        GravaArquivoFalha(PastaPrograma, erro.text());
        return false;
    }
    if (resposta.isEmpty()) return false;
    if (RespostaTesteValida(endereco, resposta)) return true;
    GravaArquivoFalha(PastaPrograma, resposta);
    return false;
}

bool TdmSvColExp::Servico_Ativo(const QString &enderecoBase, QString &versao) {
    return ServicoAtivo(enderecoBase, versao, OpcoesHttp);
}

// The path is appended as it stands, so the base address should come without a slash at its end.
// HttpError is left to the caller, which can then show its text.
QString RespostaAliveTest(const QString &enderecoBase, const OpcoesPostagem &opcoes) {
    return PostaTexto(enderecoBase + QStringLiteral("/BusinessPartnerData"), MensagemTesteSimples(), opcoes.conexao,
                      opcoes.respostaTeste, opcoes.arquivoCA);
}

bool ServicoAtivo(const QString &enderecoBase, QString &versao, const OpcoesPostagem &opcoes) {
    // Set here as well, because a failed post leaves before LeVersaoCollector could set it.
    versao = kVersaoNula;
    try {
        // The arguments are evaluated first, so the post is over before the version is read. True
        // means the vendor was recognised, even if no version was found.
        return LeVersaoCollector(RespostaAliveTest(enderecoBase, opcoes), versao);
    } catch (const http::HttpError &) {
        return false;
    }
}

}  // namespace qxs::services
