/*
 * Keeps the function library in a client data set whose events check each post and then write it
 * to QXS_FUNCAO, and test-runs one function against the whole library. A test posts the pending
 * edit, compiles every COMANDO together, asks for the arguments and hands the engine a call in
 * text form. Reloading builds a new data set, so the events are attached again each time.
 */
#include "config/cadastro_funcoes.h"

#include "common/layout_document.h"
#include "config/mensagens.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

using utility::TipoDialogo;

const QString kFuncoes = QStringLiteral("select * from QXS_FUNCAO order by NOME");
const QString kProximoCodigo = QStringLiteral("select coalesce(max(CODIGO), 0) + 1 from QXS_FUNCAO");
const QString kTabelaFuncoes = QStringLiteral("QXS_FUNCAO");
const QString kTituloPergunta = QStringLiteral("Atenção");
const QString kPerguntaParametro = QStringLiteral("Informe o valor do parâmetro <%1>");
const QString kSeparadorArgumentos = QStringLiteral("&&");
const QString kFimChamada = QStringLiteral("]</FT>");

// Posts a pending edit; false when the post was refused.
bool gravaPendente(dataset::ClientDataSet &cds) {
    // With no edit under way there is nothing to post, which counts as success. Otherwise the
    // exception of a refused post becomes false; its text is dropped here because
    // cdsFuncoesBeforePost has already shown the reason.
    if (cds.state() == dataset::DataSetState::Browse) return true;
    try {
        cds.post();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The library: every row's COMANDO ended by "\", joined by line breaks; the current row is kept.
QString textoDaBiblioteca(dataset::ClientDataSet &cds, const QString &chave) {
    const db::Value atual = cds.field(chave).value();
    QStringList textos;
    for (cds.first(); !cds.eof(); cds.next())
        textos.append(cds.field(QStringLiteral("COMANDO")).asString() + QLatin1Char('\\'));
    cds.locate(chave, atual);
    return textos.join(QStringLiteral("\r\n"));
}

}  // namespace

QString quebrasCrLf(const QString &texto) {
    QString unificado = texto;
    // The order matters: pairs become a single LF first, or the CR step would turn each CR LF into
    // two line breaks. Only then does every LF grow back into CR LF.
    unificado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unificado.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    unificado.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return unificado;
}

CabecalhoFuncao leCabecalho(const QString &cabecalho) {
    CabecalhoFuncao lido;
    const qsizetype abre = cabecalho.indexOf(QLatin1Char('('));
    lido.temLista = abre >= 0;
    lido.nome = (lido.temLista ? cabecalho.left(abre) : cabecalho.section(QLatin1Char(':'), 0, 0)).trimmed();
    if (!lido.temLista) return lido;
    const qsizetype fecha = cabecalho.indexOf(QLatin1Char(')'), abre + 1);
    // The added ";" ends the last group, so each pass of the loop finds one and the text shrinks
    // until empty. Without a closing parenthesis the rest of the header is taken.
    QString resto = cabecalho.mid(abre + 1, fecha < 0 ? -1 : fecha - abre - 1) + QLatin1Char(';');
    while (!resto.isEmpty()) {
        const qsizetype virgula = resto.indexOf(QLatin1Char(','));
        const qsizetype pontoVirgula = resto.indexOf(QLatin1Char(';'));
        // A comma before the next ";" ends a name that shares its type with the following one. For
        // "a, b: string; c: integer" the first pass takes a by the comma, then b and c are each
        // cut at their colon.
        if (virgula >= 0 && virgula < pontoVirgula) {
            lido.parametros.append(resto.left(virgula).trimmed());
            resto = resto.mid(virgula + 1);
        } else {
            lido.parametros.append(resto.left(pontoVirgula).section(QLatin1Char(':'), 0, 0).trimmed());
            resto = resto.mid(pontoVirgula + 1);
        }
    }
    return lido;
}

QString chamadaFuncao(const QString &nome, const QStringList &valores) {
    // Values 1 and x give [1&&x] after the name; a function without parameters gets empty
    // brackets.
    return QStringLiteral("<FT>") + nome + QLatin1Char('[') + valores.join(kSeparadorArgumentos) +
           kFimChamada;
}

QString TestaFuncao(const QString &cabecalho, bool mostra, dataset::ClientDataSet &biblioteca,
                    engine::TdmQxCModulos &modulos, const QString &chave) {
    // The edit is posted first so that the compiled library holds the text on screen.
    if (!biblioteca.isActive() || biblioteca.isEmpty() || !gravaPendente(biblioteca)) return {};
    try {
        modulos.MontaComandoPascal(textoDaBiblioteca(biblioteca, chave));
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
        return {};
    }
    const CabecalhoFuncao lido = leCabecalho(cabecalho);
    QStringList valores;
    for (const QString &parametro : lido.parametros) {
        // A cancelled question gives an empty value, as an empty answer does.
        const QString valor =
            utility::pedeTexto({kTituloPergunta, kPerguntaParametro.arg(parametro), QString()})
                .value_or(QString());
        // These marks separate the values and close the call, so a value holding one could not be
        // told from the call's own structure.
        if (valor.contains(kSeparadorArgumentos) || valor.contains(kFimChamada)) {
            mostraMensagem(TipoDialogo::Aviso, kErroValorDaChamada);
            return {};
        }
        valores.append(valor);
    }
    QString resultado;
    try {
        resultado = modulos.ExecutaComandoValorComErro(chamadaFuncao(lido.nome, valores));
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
        return {};
    }
    if (mostra) mostraMensagem(TipoDialogo::Informacao, kResultadoDaFuncao + resultado + QLatin1Char('.'));
    return resultado;
}

CadastroFuncoesLogica::CadastroFuncoesLogica(client::TdmConexaoQxSZK &conexao, engine::TdmQxCModulos &modulos)
    : conexao_(conexao), modulos_(modulos) {}

bool CadastroFuncoesLogica::CarregaFuncoes() {
    // Dropping the old set first means a failed read does not leave the earlier list in place; the
    // other methods therefore test the pointer before use.
    cdsFuncoes.reset();
    if (!conexao_.RetornaDataset(cdsFuncoes, kFuncoes, QString())) {
        mostraMensagem(TipoDialogo::Erro, conexao_.GetMensagemErro());
        return false;
    }
    cdsFuncoes->beforePost = [this](dataset::ClientDataSet &cds) { return cdsFuncoesBeforePost(cds); };
    cdsFuncoes->afterPost = [this](dataset::ClientDataSet &cds) { ClientDataSet1AfterPost(cds); };
    // A delete shares the post's handler, since both only need the set's pending changes sent to
    // the table.
    cdsFuncoes->afterDelete = [this](dataset::ClientDataSet &cds) { ClientDataSet1AfterPost(cds); };
    return true;
}

bool CadastroFuncoesLogica::GravaPendente() {
    return !cdsFuncoes || gravaPendente(*cdsFuncoes);
}

bool CadastroFuncoesLogica::btnAtualizaClick() {
    // A refused post stops the reload, which would discard the operator's edit along with the old
    // set.
    return GravaPendente() && CarregaFuncoes();
}

QString CadastroFuncoesLogica::btnValidaCodigoClick() {
    if (!cdsFuncoes || cdsFuncoes->isEmpty()) return {};
    // Posting must come before NOME is read, because cdsFuncoesBeforePost derives it again from
    // the edited text.
    if (!gravaPendente(*cdsFuncoes)) return {};
    return TestaFuncao(cdsFuncoes->field(QStringLiteral("NOME")).asString(), true, *cdsFuncoes, modulos_);
}

qint64 CadastroFuncoesLogica::ProximoCodigoFuncao() {
    const qint32 proximo = conexao_.ExecutaSQLInteger(kProximoCodigo);
    // An empty table gives coalesce(null, 0) + 1 = 1, so a result of 0 or less is treated as a
    // failed read.
    return proximo > 0 ? proximo : 0;
}

// The text is stored with CR LF line ends and without "\" (the library is split at "\" when compiled, so one
// such function would break every function); a new row gets its code; the name comes from the first line.
std::optional<QString> CadastroFuncoesLogica::cdsFuncoesBeforePost(dataset::ClientDataSet &cds) {
    dataset::Field comando = cds.field(QStringLiteral("COMANDO"));
    const QString texto = quebrasCrLf(comando.asString());
    if (texto.contains(QLatin1Char('\\'))) {
        utility::mostraErro(kErroBarraNaFuncao);
        return kErroBarraNaFuncao;
    }
    // The field is written only when the line ends really changed.
    if (texto != comando.asString()) comando.setAsString(texto);
    dataset::Field codigo = cds.field(QStringLiteral("CODIGO"));
    // Only a row without a code asks the server for one, so an edited function keeps its CODIGO.
    // When the read fails the post is refused, and no row is stored with code 0.
    if (codigo.isNull()) {
        const qint64 proximo = ProximoCodigoFuncao();
        if (proximo == 0) {
            const QString erro = client::kErroGravarRegistro + conexao_.GetMensagemErro();
            utility::mostraErro(erro);
            return erro;
        }
        codigo.setValue(db::Value(proximo));
    }
    cds.field(QStringLiteral("NOME")).setAsString(common::FuncaoNome(texto));
    return std::nullopt;
}

void CadastroFuncoesLogica::ClientDataSet1AfterPost(dataset::ClientDataSet &cds) {
    // The post is already done in the set at this point, so a refused write is only reported and
    // gravaPendente still returns true.
    if (!conexao_.ApplyUpdatesMem(cds, kTabelaFuncoes, 0))
        utility::mostraErro(client::kErroGravarRegistro + conexao_.GetMensagemErro());
}

}  // namespace qxs::config
