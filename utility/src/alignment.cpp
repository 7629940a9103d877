#include "utility/alignment.h"

#include <QList>
#include <limits>
#include <stdexcept>
#include <vector>

#include "rtl/convert.h"
#include "rtl/text.h"

namespace qxs::utility {

namespace {

const QChar kBranco = QLatin1Char(' ');

// A line short by more than this is not widened.
constexpr int kMaiorFaltaAlargada = 20;

// The blanks that fill a text of the given length up to the width: none when it is the width or longer. The
// difference is taken in 64 bits, so that no width (the smallest Integer included) overflows it.
QString brancosAte(int largura, qsizetype comprimento) {
    const qint64 falta = qint64(largura) - qint64(comprimento);
    return falta > 0 ? QString(qsizetype(falta), kBranco) : QString();
}

// Indexes (0-based) of the characters of the text equal to c, from the left.
QList<qsizetype> posicoesDe(const QString &texto, QChar c) {
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (texto.at(i) == c) posicoes << i;
    return posicoes;
}

// Lays the characters of the value into the given positions of the result, the last character into the
// last position; positions left over become `resto` (or keep their character when resto is null).
void preencheDaDireita(QString &resultado, const QList<qsizetype> &posicoes, const QString &valor,
                       QChar resto = QChar()) {
    qsizetype v = valor.size();
    for (qsizetype i = posicoes.size() - 1; i >= 0; --i) {
        if (v > 0)
            resultado[posicoes.at(i)] = valor.at(--v);
        else if (!resto.isNull())
            resultado[posicoes.at(i)] = resto;
    }
}

// One widening pass: from the right, each gap beside a blank of the line grows by one blank, `falta` gaps
// at most.
QString alarga(QString linha, int falta) {
    const QList<qsizetype> marcas = posicoesDe(linha, kBranco);
    for (qsizetype i = marcas.size() - 1; i >= 0 && falta > 0; --i, --falta)
        linha.insert(marcas.at(i), kBranco);
    return linha;
}

// One line of the justifier: widened until it is the width, unless it is taken as it is.
QString justificaLinha(QString linha, int largura) {
    for (;;) {
        const int falta = largura - int(linha.size());
        if (falta > kMaiorFaltaAlargada || linha.endsWith(QLatin1Char('.'))) return linha;
        if (falta <= 0 || !linha.contains(kBranco)) return linha;
        linha = alarga(linha, falta);
    }
}

}  // namespace

QString alinhaDir(const QString &texto, int largura) {
    const QString aparado = rtl::trim(texto);
    return brancosAte(largura, aparado.size()) + aparado;
}

QString alinhaEsq(const QString &texto, int largura) {
    const QString aparado = rtl::trim(texto);
    return aparado + brancosAte(largura, aparado.size());
}

QString completaString(const QString &texto, int largura, QChar modo) {
    const QString inicio = rtl::copy(texto, 1, largura);
    const QChar m = rtl::upperAscii(QString(modo)).at(0);
    if (m == QLatin1Char('R') || m == QLatin1Char('D') || m == QLatin1Char('>'))
        return brancosAte(largura, texto.size()) + rtl::trim(inicio);
    return inicio + brancosAte(largura, inicio.size());
}

QString formataCampo(const QString &texto, int largura, bool preencheEsquerda, QChar preenchimento) {
    const QString inicio = rtl::copy(texto, 1, largura);
    const QChar c = preenchimento.isNull() ? kBranco : preenchimento;
    const int falta = largura - int(inicio.size());
    if (falta <= 0) return inicio;
    return preencheEsquerda ? QString(falta, c) + inicio : inicio + QString(falta, c);
}

QString verificaTamanho(const QString &texto, const QString &tipo, int largura) {
    if (texto.size() >= largura) return rtl::copy(texto, 1, largura);
    const int falta = largura - int(texto.size());
    if (tipo == QLatin1String("A")) return texto + QString(falta, kBranco);
    if (tipo == QLatin1String("N")) return QString(falta, QLatin1Char('0')) + texto;
    return QString();
}

QString insereCampo(const QString &campo, const QString &linha, int posicao) {
    const qsizetype inicio = qsizetype(posicao < 1 ? 1 : posicao) - 1;
    if (linha.size() < inicio + 1) return linha + QString(inicio - linha.size(), kBranco) + campo;
    QString resultado = linha;
    for (qsizetype i = 0; i < campo.size(); ++i) {
        if (inicio + i < resultado.size())
            resultado[inicio + i] = campo.at(i);
        else
            resultado += campo.at(i);
    }
    return resultado;
}

QString repete(QChar caractere, int quantidade) {
    return quantidade > 0 ? QString(quantidade, caractere) : QString();
}

QString formataString(const QString &valor, const QString &mascara) {
    const QString v = rtl::copy(rtl::trim(valor), 1, int(mascara.size()));
    QString resultado = mascara;
    if (mascara.contains(QLatin1Char('#'))) {
        const QList<qsizetype> posicoes = posicoesDe(mascara, QLatin1Char('#'));
        for (qsizetype i = 0; i < posicoes.size(); ++i)
            resultado[posicoes.at(i)] = i < v.size() ? v.at(i) : kBranco;
    } else if (mascara.contains(QLatin1Char('9'))) {
        resultado.replace(QLatin1Char('9'), kBranco);
        preencheDaDireita(resultado, posicoesDe(resultado, kBranco), v);
    } else if (mascara.contains(QLatin1Char('0'))) {
        int numero = 0;
        const bool negativo = rtl::tryStrToInt(v, numero) && numero < 0;
        // The absolute value through 64 bits, so that the smallest Integer has one.
        preencheDaDireita(resultado, posicoesDe(mascara, QLatin1Char('0')),
                          negativo ? QString::number(-qint64(numero)) : v);
        if (negativo) resultado[0] = QLatin1Char('-');
    }
    return resultado;
}

QString formataStringDir(const QString &valor, const QString &mascara) {
    QString resultado = mascara;
    preencheDaDireita(resultado, posicoesDe(mascara, QLatin1Char('#')), rtl::trim(valor), kBranco);
    return resultado;
}

QString formata(const QString &texto, int linhas, int largura, QChar preenchimento) {
    if (linhas <= 0 || largura <= 0) return QString();
    const qint64 total = qint64(linhas) * largura;
    if (total > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument("Formata: linhas vezes largura passa do maior texto da biblioteca");
    QString resultado;
    qint64 leitura = 1;
    // Past the end of the text every line is empty and adds nothing.
    for (int linha = 0; linha < linhas && leitura <= texto.size(); ++linha, leitura += largura)
        resultado += justificaLinha(rtrim(rtl::copy(texto, int(leitura), largura)), largura);
    resultado = rtrim(resultado);
    if (resultado.size() < total) resultado += QString(total - resultado.size(), preenchimento);
    resultado.truncate(total);
    return resultado;
}

QString rtrim(const QString &texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == kBranco) --fim;
    return texto.left(fim);
}

int buscaDireita(const QString &caractere, const QString &texto) {
    if (caractere.size() != 1) return 0;
    return int(texto.lastIndexOf(caractere.at(0))) + 1;
}

QString buscaTroca(const QString &texto, const QString &caractere, const QString &troca) {
    if (caractere.size() != 1 || !texto.contains(caractere.at(0))) return texto;
    const QChar procurado = caractere.at(0);
    // The walk settles one position of the changed text per step. What stands from its position on is the
    // unread rest of each replacement written so far (the last one first) and then the unread rest of the
    // text given; a replacement only puts its text in front of that, so nothing is copied but the result,
    // and the characters up to the next one looked for are settled together.
    QString resultado;
    resultado.reserve(texto.size());
    std::vector<qsizetype> trocasPendentes;  // where the unread rest of each replacement begins in troca
    qsizetype lido = 0;                      // the text given is read up to here
    const auto acabou = [&] { return trocasPendentes.empty() && lido == texto.size(); };
    // The unread characters that stand first: the rest of the last replacement, or of the text given.
    const auto primeiros = [&] {
        return trocasPendentes.empty() ? QStringView(texto).mid(lido)
                                       : QStringView(troca).mid(trocasPendentes.back());
    };
    const auto avanca = [&](qsizetype quantos) {
        if (trocasPendentes.empty())
            lido += quantos;
        else if ((trocasPendentes.back() += quantos) == troca.size())
            trocasPendentes.pop_back();
    };
    for (qsizetype posicao = 0; posicao < texto.size() && !acabou();) {
        const QStringView trecho = primeiros().left(texto.size() - posicao);
        const qsizetype achado = trecho.indexOf(procurado);
        const qsizetype ate = achado < 0 ? trecho.size() : achado;
        resultado += trecho.left(ate);
        posicao += ate;
        avanca(ate);
        if (achado < 0) continue;
        // The character looked for gives way to the replacement; what then stands at this position is
        // settled without being read.
        avanca(1);
        if (!troca.isEmpty()) trocasPendentes.push_back(0);
        if (acabou()) break;
        resultado += primeiros().front();
        avanca(1);
        ++posicao;
    }
    for (; !trocasPendentes.empty(); trocasPendentes.pop_back())
        resultado += QStringView(troca).mid(trocasPendentes.back());
    resultado += QStringView(texto).mid(lido);
    return resultado;
}

}  // namespace qxs::utility
