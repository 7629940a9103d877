#include "script_sql.h"

#include <QFile>

#include "client/conexao_qxszk.h"
#include "services/postagem.h"

namespace qxs::config {

namespace {

const QString kProcessado = QStringLiteral("Arquivo: [%1] processado!");
const QString kErroComando = QStringLiteral("Erro no comando %1 do arquivo (linha %2):\r\n%3");
const QString kErroLeitura = QStringLiteral("Erro ao ler o arquivo [%1]: %2");
const QString kErroTransacao = QStringLiteral("Erro ao executar o arquivo [%1]:\r\n%2");

// Ends a statement: the text before the ";" is added when it is not blank.
void fecha(QList<ComandoScript> &comandos, const QString &texto, int linha) {
    const QString comando = texto.trimmed();
    if (comando.isEmpty()) return;
    comandos.append({comando, int(comandos.size()) + 1, linha});
}

}  // namespace

QList<ComandoScript> SeparaComandosScript(const QString &texto) {
    QList<ComandoScript> comandos;
    QString atual;
    int linhaInicio = 0;  // the first line of the statement with something other than blanks
    int linha = 1;
    QChar aspa;  // the quote of the open quoted text; null outside one
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (aspa.isNull() && c == u';') {
            // Does the ";" end its line?
            qsizetype j = i + 1;
            while (j < texto.size() && (texto.at(j) == u' ' || texto.at(j) == u'\t' || texto.at(j) == u'\r'))
                ++j;
            if (j == texto.size() || texto.at(j) == u'\n') {
                fecha(comandos, atual, linhaInicio);
                atual.clear();
                linhaInicio = 0;
                i = j - 1;  // the line break, when there is one, is read next
                continue;
            }
        }
        if (c == u'\n') {
            ++linha;
        } else if (aspa.isNull() && (c == u'\'' || c == u'"')) {
            aspa = c;
        } else if (c == aspa) {
            aspa = QChar();  // a doubled quote closes and opens again
        }
        if (linhaInicio == 0 && !c.isSpace()) linhaInicio = linha;
        atual.append(c);
    }
    fecha(comandos, atual, linhaInicio);
    return comandos;
}

QString DecodificaScript(const QByteArray &bytes) {
    return services::DecodificaResposta(bytes, QByteArray());
}

ResultadoScript ExecutaScriptSql(client::TdmConexaoQxSZK &conexao, const QString &arquivo) {
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) return {false, kErroLeitura.arg(arquivo, entrada.errorString())};
    const QList<ComandoScript> comandos = SeparaComandosScript(DecodificaScript(entrada.readAll()));
    if (!conexao.IniciaTransacao()) return {false, kErroTransacao.arg(arquivo, conexao.GetMensagemErro())};
    for (const ComandoScript &comando : comandos) {
        if (conexao.ExecutaDML(comando.texto, false)) continue;
        const QString erro = conexao.GetMensagemErro();
        conexao.RollbackTransacao();
        return {false, kErroComando.arg(comando.numero).arg(comando.linha).arg(erro)};
    }
    if (!conexao.ComitaTransacao()) {
        const QString erro = conexao.GetMensagemErro();
        conexao.RollbackTransacao();
        return {false, kErroTransacao.arg(arquivo, erro)};
    }
    return {true, kProcessado.arg(arquivo)};
}

}  // namespace qxs::config
