/*
 * Text helpers for preparing and sending messages: they read small notations from configuration,
 * such as error marks and function calls, and adapt SQL text and values. They keep no state
 * between calls and return new text or lists, leaving their arguments unchanged.
 */
#include "services/rotinas_envio.h"

#include <QRegularExpression>

#include "rtl/text.h"

namespace qxs::services {

namespace {

constexpr int kJanelaIndicativo = 200;
constexpr int kJanelaArgumentos = 300;
const QString kMarcaValor = QStringLiteral("<VALOR>");

QString doisDigitos(int valor) {
    return QStringLiteral("%1").arg(valor, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Builds year, month, day, hour, minute, second and milliseconds without separators: 5 March 2024,
// 14:07:09.012 gives "20240305140709012". The zero padding keeps each part after the year at a
// fixed width, which callers that cut by position rely on.
QString DataHoraCompacta(rtl::DateTime valor) {
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
    rtl::decodeDateTime(valor, ano, mes, dia, hora, minuto, segundo, milissegundo);
    return QString::number(ano) + doisDigitos(mes) + doisDigitos(dia) + doisDigitos(hora) +
           doisDigitos(minuto) + doisDigitos(segundo) +
           QStringLiteral("%1").arg(milissegundo, 3, 10, QLatin1Char('0'));
}

// Collects the texts between angle brackets: "<ERRO><Falha>" gives ERRO and Falha. A missing
// bracket ends the reading and keeps what was found so far.
QStringList LeIndicativosErro(const QString &indicativos) {
    QStringList lista;
    QString resto = rtl::trim(indicativos);
    while (!resto.isEmpty()) {
        const qsizetype abre = resto.indexOf(u'<');
        if (abre < 0) break;
        // The closing bracket must lie within 200 characters of the opening one, and the search
        // goes on only inside this window.
        const QString janela = resto.mid(abre + 1, kJanelaIndicativo);
        const qsizetype fecha = janela.indexOf(u'>');
        if (fecha < 0) break;
        lista.append(janela.left(fecha));
        resto = janela.mid(fecha + 1);
    }
    return lista;
}

bool ContemIndicativo(const QStringList &indicativos, const QString &texto) {
    for (const QString &indicativo : indicativos)
        if (texto.contains(indicativo, Qt::CaseSensitive)) return true;
    return false;
}

// Wraps the function sources in a unit heading and a final "end.", which turns them into one
// source text for the compiler. The blank line after each keeps neighbours apart.
QString MontaUnidadeFuncoes(const QStringList &comandos) {
    QString unidade = QStringLiteral("Unit QxCQorvPascal;\n\n");
    for (const QString &comando : comandos) unidade += comando + QStringLiteral("\n\n");
    return unidade + QStringLiteral("end.\n");
}

// Splits a call into name and arguments: "Formata(<VALOR>, 2)" with value 10 gives Formata with
// "10" and "2". Without parentheses, or with nothing between them, the argument list is empty.
ChamadaFuncao LeChamadaFuncao(const QString &funcao, const QString &valor) {
    ChamadaFuncao chamada;
    const qsizetype abre = funcao.indexOf(u'(');
    chamada.nome = rtl::trim(abre < 0 ? funcao : funcao.left(abre));
    if (abre < 0) return chamada;
    QString argumentos = funcao.mid(abre + 1, kJanelaArgumentos);
    const qsizetype fecha = argumentos.indexOf(u')');
    if (fecha >= 0) argumentos = argumentos.left(fecha);
    argumentos = rtl::trim(argumentos);
    if (argumentos.isEmpty()) return chamada;
    for (const QString &peca : argumentos.split(u',')) {
        const QString argumento = rtl::trim(peca);
        // The value goes in after the split, so a comma inside it, as in "1,5", does not create
        // another argument.
        chamada.argumentos.append(rtl::sameTextAscii(argumento, kMarcaValor) ? valor : argumento);
    }
    return chamada;
}

QString AplicaSeparadorDecimal(const QString &valor, const QString &separador) {
    QString resultado = valor;
    // Only "," and "." are handled, each replacing the other; any other separator leaves the value
    // as it was.
    const QString de = separador == QLatin1String(",")   ? QStringLiteral(".")
                       : separador == QLatin1String(".") ? QStringLiteral(",")
                                                         : QString();
    if (de.isEmpty()) return resultado;
    const qsizetype posicao = resultado.indexOf(de);
    // Just the first match is swapped: "12.50" with "," becomes "12,50".
    if (posicao >= 0) resultado.replace(posicao, 1, separador);
    return resultado;
}

QString PreparaCommandText(const QString &comando, const QString &complemento) {
    return QString(comando).replace(kMarcaComplemento, complemento);
}

QString ComplementoComoParametro(const QString &comando) {
    // Each mark becomes the same named parameter, so one bound value serves them all.
    return QString(comando).replace(kMarcaComplemento, u':' + kParametroComplemento);
}

QString RetiraOrderBy(const QString &comando) {
    // The upper-case form is searched through the whole text before the lower-case one; everything
    // from the match onwards is cut.
    for (const QString &marca : {QStringLiteral("ORDER BY"), QStringLiteral("order by")}) {
        const qsizetype posicao = comando.indexOf(marca);
        if (posicao >= 0) return comando.left(posicao);
    }
    return comando;
}

QString Retira_Comentarios(const QString &texto) {
    QString resultado;
    // The two-character line end comes first in the pattern, so it counts as one break and not
    // two.
    for (const QString &linha : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (rtl::trim(linha).startsWith(QLatin1String("--"))) continue;
        resultado += u' ' + linha;
    }
    // Remaining lines are joined into one, each with a space before it, and double quotes become
    // single quotes.
    return resultado.replace(u'"', u'\'');
}

// Every run of digits is a position and anything else separates them: "1, 3;12" gives 1, 3 and 12.
QList<int> PosicoesDoTexto(const QString &posicoes) {
    QList<int> lista;
    static const QRegularExpression digitos(QStringLiteral("[0-9]+"));
    for (const QRegularExpressionMatch &m : digitos.globalMatch(posicoes)) lista.append(m.captured().toInt());
    return lista;
}

}  // namespace qxs::services
