/*
 * Answers a request of a configured service from its layout document. The request's values go into
 * the layouts and commands, the main command is run, and its rows drive PreenchimentoLayout, which
 * runs further commands through the same consulta function. The resulting lines are passed once
 * through the document's Pascal functions and then made into XML. A request without rows gets an
 * information message, except the stock request, whose answer is completed with warnings by
 * AvisosEstoque. A failure while filling the layout gives a fixed error message; failures before
 * that go to the caller.
 */
#include "collector/data_module.h"
#include "collector/operations.h"
#include "common/layout_routines.h"
#include "common/layout_tokens.h"
#include "common/xml_reply.h"
#include "common/xmlmsg_names.h"
#include "dataset/client_data_set.h"
#include "engine/layout/layout_filling.h"
#include "engine/layout/service_document.h"
#include "engine/script_functions.h"
#include "pascal/errors.h"
#include "xml/xml.h"

// ExecutaServicoConfigurado: a method of configuration type "C" answered from its service layout document.
namespace qxs::collector {

namespace {

using namespace engine::layout;
using common::tokens::kMarcaValorSaida;

const QString kCrLf = QStringLiteral("\r\n");
const QString kTextoSemDados = QStringLiteral("No data or data don't match");
const QString kCodigoSemDados = QStringLiteral("DMS1111I");
const QString kTextoFuncao = QStringLiteral("A função não pôde ser executada");
const QString kCodigoFuncao = QStringLiteral("DMS1012E");
const QString kTextoSemOcorrencia =
    QStringLiteral("O pedido não tem nenhuma ocorrência da entrada múltipla do serviço");

// GetStockInformation's warnings.
const QString kColunaChave = QStringLiteral("CHAVE");
const QString kColunaSubstituto = QStringLiteral("ITEM_ESTOQUE_SUBSTITUTO");
const QString kCodigoNaoEncontrado = QStringLiteral("DMS1114W");
const QString kTextoNaoEncontrado = QStringLiteral("Item não encontrado");
const QString kCodigoSubstituido = QStringLiteral("DMS1115I");
const QString kTextoSubstituido = QStringLiteral("Item foi substituído");
const QString kInicioAvisos = QStringLiteral("  <EXCEPTION>") + kCrLf;
const QString kFimAvisos = QStringLiteral("  </EXCEPTION>");
const QString kFimResultado = QStringLiteral("</RESULT>") + kCrLf;

// The dealer's parts suffix.
const QString kSqlSufixo = QStringLiteral(
    "select P.SUFIXO_PECAS from ZKB_PARAMETRO Z, GER_PARAMETRO_PPS P "
    "where Z.NUMERO_DN = :NUMERO_DN and P.EMPRESA = Z.EMPRESA and P.REVENDA = Z.REVENDA");

// The user functions of one request: each call within the interpreter's own limit, all of them together
// within one budget, so that no document holds a request for long.
constexpr qint64 kPassosPorChamada = 5'000'000;
// Equal to the limit of one call, so a single heavy call can use up the budget of the whole
// request.
constexpr qint64 kPassosPorPedido = 5'000'000;

QString BuscaSufixo(DataModule &modulo, const QString &dealer) {
    // A dealer wider than NUMERO_DN cannot match a row, so the database is not asked and the
    // suffix stays empty.
    if (!cabeComoDealer(dealer)) return {};
    const db::ResultSet r = modulo.Consulta(kSqlSufixo, db::Params().set(QStringLiteral("NUMERO_DN"), dealer));
    return r.rows.empty() ? QString() : r.rows[0][0].toString();
}

// ConsultaXmlData: the rows of a command, at most `maximo`, with the data set's text of each value.
Linhas ConsultaXmlData(DataModule &modulo, const ComandoMontado &comando, qint64 maximo) {
    // The rows are read one by one from an open cursor, so the reading stops at `maximo` instead
    // of fetching the whole result first.
    db::Rows rows = modulo.AbreConsulta(comando.sql, comando.params);
    dataset::Packet packet;
    Linhas dados;
    // The columns are noted before the first row is read, so a result without rows still has its
    // column names for later lookups.
    for (const db::Column &column : rows.columns()) {
        packet.fields.append(dataset::fieldFromColumn(column));
        dados.colunas << column.name;
    }
    while (qint64(packet.rows.size()) < maximo && rows.next()) packet.rows.push_back(rows.row());
    rows.close();
    dataset::ClientDataSet conjunto;
    conjunto.loadPacket(std::move(packet));
    // Each cell keeps both the raw value, needed to tell null from empty, and the data set's text,
    // used in comparisons.
    for (conjunto.first(); !conjunto.eof(); conjunto.next()) {
        std::vector<Celula> linha;
        for (int i = 0; i < conjunto.fieldCount(); ++i) {
            const dataset::Field field = conjunto.field(i);
            linha.push_back({field.value(), field.asString()});
        }
        dados.linhas.push_back(std::move(linha));
    }
    return dados;
}

QString mensagem(const PedidoColetor &pedido, const QString &texto, const QString &codigo, const QString &nivel) {
    return common::MontaMensagemRetornoInteira(pedido.id, pedido.name, pedido.dtd, QString(), QString(),
                                               pedido.texto, pedido.version, texto, codigo, nivel);
}

// The ERROR element is closed here, after the TOPIC that names the part. The key is escaped
// because it is request or database text placed inside XML.
QString aviso(const PedidoColetor &pedido, const QString &codigo, const QString &texto, const QString &chave) {
    return common::MontaMensagemRetorno(pedido.id, common::xmlmsg::kGetStockInformation, pedido.dtd, QString(),
                                        QString(), pedido.texto, pedido.version, texto, codigo,
                                        common::xmlmsg::kLevelWarning) +
           QStringLiteral("      <TOPIC REF=\"SPAREPART_NO\">") + xml::escape(chave) + QStringLiteral("</TOPIC>") +
           kCrLf + QStringLiteral("    </ERROR>") + kCrLf;
}

// A negative column, which indexOf gives for a name not in the result, reads as empty text.
// `linha` must be a valid row index.
QString texto(const Linhas &dados, std::size_t linha, int coluna) {
    return coluna < 0 ? QString() : dados.linhas[linha][std::size_t(coluna)].texto;
}

// The stock warnings: parts asked for that no main row answers, and parts answered by a replacement.
QString AvisosEstoque(const PedidoColetor &pedido, QString resposta, const Linhas &principais,
                      const QStringList &chaves) {
    // Without rows the answer has no DATA element: its start line goes, and its end line with it.
    if (principais.linhas.empty()) {
        resposta.remove(QStringLiteral("<DATA>") + kCrLf);
        resposta.remove(QStringLiteral("</DATA>") + kCrLf);
    }
    // Either index is -1 when the query does not return that column. Without CHAVE each requested
    // part counts as not found; without ITEM_ESTOQUE_SUBSTITUTO the replacement loop does nothing.
    const int chave = int(principais.colunas.indexOf(kColunaChave));
    const int substituto = int(principais.colunas.indexOf(kColunaSubstituto));
    QString avisos = kInicioAvisos;
    // The comparison is of exact text, including case and spaces, and the search stops at the
    // first matching row.
    for (const QString &pedida : chaves) {
        bool achada = false;
        for (std::size_t i = 0; i < principais.linhas.size() && !achada; ++i)
            achada = chave >= 0 && texto(principais, i, chave) == pedida;
        if (!achada) avisos += aviso(pedido, kCodigoNaoEncontrado, kTextoNaoEncontrado, pedida);
    }
    for (std::size_t i = 0; i < principais.linhas.size(); ++i) {
        // A null replacement means none. A replacement equal to the row's own key is no
        // replacement either: key A1 with replacement B2 warns about A1, key A1 with replacement
        // A1 does not.
        if (substituto < 0 || principais.linhas[i][std::size_t(substituto)].valor.isNull()) continue;
        if (texto(principais, i, substituto) != texto(principais, i, chave))
            avisos += aviso(pedido, kCodigoSubstituido, kTextoSubstituido, texto(principais, i, chave));
    }
    // The opening line alone has 15 characters: two spaces, the 11 of the tag, then CR and LF.
    // Fewer than 16 therefore means that no warning was added, and the reply stays without an
    // EXCEPTION block.
    if (avisos.size() < 16) return resposta;
    avisos += kFimAvisos;
    // The block goes right after the end line of RESULT, which is searched with its CRLF; a reply
    // without that exact text comes back without the block.
    return resposta.replace(kFimResultado, kFimResultado + avisos);
}

}  // namespace

QString ExecutaServicoConfigurado(DataModule &modulo, const PedidoColetor &pedido, const QString &configuracao) {
    const QString sufixo = BuscaSufixo(modulo, pedido.dealer);
    DocumentoServico documento = LeConfigLayout(configuracao);

    pascal::Limits limites;
    limites.maxSteps = kPassosPorChamada;
    engine::ScriptFunctions funcoes(engine::ScriptCaller::Collector, limites);
    funcoes.setStepBudget(kPassosPorPedido);
    try {
        funcoes.MontaComandoPascal(documento.modulo);
    } catch (const pascal::CompileError &) {
        // A unit that does not compile: every call gives "##ERRO_BRANCO##" and the document still runs.
    }

    const ValoresPedido valores = LeValoresPedido(documento.entradas, pedido.texto);
    // Refused before a command of the layout is run.
    if (valores.multiplaSemOcorrencia) throw ErroLayout(kTextoSemOcorrencia.toStdString());
    // The marker handed over here is removed from the finished reply by the last statement of this
    // function.
    TrocaValoresLayouts(documento, valores.finais, kMarcaValorSaida);

    // comuns points to valores.finais and its lambda refers to funcoes, so both must live until
    // the layout is filled.
    ValoresComando comuns;
    comuns.entradas = &valores.finais;
    comuns.sufixo = sufixo;
    comuns.chamaFuncao = [&funcoes](const QString &chamada) { return funcoes.ExecutaComandoValor(chamada); };
    // The first command of the document is the main one, so there must be at least one. It is
    // built from valores.copias, while the other commands get their values through comuns.
    const ComandoMontado principal = montaUniao(documento.comandos.first().modelo, valores.copias, comuns);
    const ExecutaConsulta consulta = [&modulo](const ComandoMontado &comando, qint64 maximo) {
        return ConsultaXmlData(modulo, comando, maximo);
    };
    const LimitesLayout limitesLayout;
    // Run outside the try below: an error of the main command reaches the caller, and only the
    // filling of the layout gives the DMS1012E message.
    const Linhas principais = consulta(principal, limitesLayout.linhasPrincipais);

    const bool estoque = pedido.name == common::xmlmsg::kGetStockInformation;
    QString resposta;
    // The stock request goes on without rows, because its answer must still warn about each part
    // not found.
    if (principais.linhas.empty() && !estoque) {
        resposta = mensagem(pedido, kTextoSemDados, kCodigoSemDados, common::xmlmsg::kLevelInformation);
    } else {
        QStringList linhas;
        bool falhou = false;
        try {
            linhas = PreenchimentoLayout(documento, comuns, consulta, limitesLayout).MontaResultadoLayout(principais);
        } catch (const std::exception &) {
            // The exception's own text is dropped; the reply carries only the fixed text and code.
            falhou = true;
        }
        if (falhou) {
            resposta = mensagem(pedido, kTextoFuncao, kCodigoFuncao, common::xmlmsg::kLevelError);
        } else {
            QString texto;
            // The lines are joined before the functions run, so ExecutaComandoPascal sees the
            // whole text in one pass and the XML is built from its result.
            for (const QString &linha : std::as_const(linhas)) texto += linha + common::tokens::kFimLinha + kCrLf;
            resposta = common::MontaXmlLayout(funcoes.ExecutaComandoPascal(texto));
            // Done on the finished XML, since the warnings are placed by searching for its element
            // lines.
            if (estoque) resposta = AvisosEstoque(pedido, resposta, principais, valores.chaves);
        }
    }
    return resposta.remove(kMarcaValorSaida);
}

}  // namespace qxs::collector
