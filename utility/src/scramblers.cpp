/*
 * Offers two reversible ways to scramble text. cript and deCript shift each code unit by an amount
 * that depends on its place, keeping the length. criptografa hides a short printable text among
 * random characters in a result of fixed size, and decriptografa picks it out again. That second
 * pair must be given the same tables on both sides; the overloads without tables use
 * tabelasEmVigor.
 */
#include "utility/scramblers.h"

#include <array>
#include <cmath>
#include <random>

#include "rtl/errors.h"

namespace qxs::utility {

namespace {

// round(sqrt(n - p)) + 2 for the code unit at 1-based position p of n.
char16_t deslocamento(qsizetype n, qsizetype p) {
    return static_cast<char16_t>(std::lround(std::sqrt(static_cast<double>(n - p))) + 2);
}

// The shift depends on length and position, not on the character, so deCript can recompute it from
// the scrambled text. For "abc" the shifts are 3, 3 and 2, and cript gives "^_a". The cast wraps
// results modulo 65536, which keeps even low codes reversible.
template <typename Passo>
QString desloca(const QString &texto, Passo passo) {
    const qsizetype n = texto.size();
    QString resultado(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texto.at(i).unicode();
        resultado[i] = QChar(static_cast<char16_t>(passo(c, deslocamento(n, i + 1))));
    }
    return resultado;
}

// A generator of this thread's own: the scrambler leaves every other user of random numbers alone.
std::mt19937 &gerador() {
    thread_local std::mt19937 gerador{std::random_device{}()};
    return gerador;
}

int sorteia(int minimo, int maximo) {
    return std::uniform_int_distribution<int>(minimo, maximo)(gerador());
}

// A printable character outside the length alphabet: the length character of an empty text.
QChar semComprimento(const TabelasEmbaralhador &tabelas) {
    QString livres;
    for (char16_t c = 33; c <= 126; ++c) {
        if (!tabelas.alfabetoComprimento.contains(QChar(c))) livres.append(QChar(c));
    }
    return livres.at(sorteia(0, static_cast<int>(livres.size()) - 1));
}

}  // namespace

QString cript(const QString &texto) {
    return desloca(texto, [](char16_t c, char16_t d) { return c - d; });
}

QString deCript(const QString &texto) {
    return desloca(texto, [](char16_t c, char16_t d) { return c + d; });
}

QString criptografia(const QString &texto, QChar direcao) {
    const char16_t d = direcao.unicode();
    // Folds ASCII lower case only. Every direction other than C or c deciphers.
    const char16_t maiuscula = (d >= u'a' && d <= u'z') ? static_cast<char16_t>(d - u'a' + u'A') : d;
    return maiuscula == u'C' ? cript(texto) : deCript(texto);
}

QString criptografa(const QString &texto) {
    return criptografa(texto, tabelasEmVigor());
}

QString criptografa(const QString &texto, const TabelasEmbaralhador &tabelas) {
    const qsizetype n = texto.size();
    if (n > kComprimentoMaximo) {
        throw rtl::EConvertError(QStringLiteral("Texto com mais de %1 caracteres não pode ser criptografado")
                                     .arg(kComprimentoMaximo));
    }
    // The rank of each printable character, 1 to 94; 0 for the others.
    std::array<int, 128> classe{};
    for (qsizetype v = 0; v < tabelas.ordem.size(); ++v)
        classe[tabelas.ordem.at(v).unicode()] = static_cast<int>(v) + 1;
    // Checked before the text is used as an index: classe has 128 entries, and a rank of 0 would
    // make the later lookup at v - 1 invalid.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c < 33 || c > 126) {
            throw rtl::EConvertError(
                QStringLiteral("Caractere inválido na posição %1: só os códigos 33 a 126 "
                               "podem ser criptografados")
                    .arg(i + 1));
        }
    }

    // A text of n characters is marked by the n-th character of the length alphabet. An empty one
    // gets a character outside it, which decriptografa fails to find and so reads as length 0.
    const QChar caractereComprimento =
        n > 0 ? tabelas.alfabetoComprimento.at(n - 1) : semComprimento(tabelas);
    QString resultado;
    resultado.reserve(kTamanhoEmbaralhado);
    // The payload is laid down backwards: with n = 3 the third character takes the lowest position
    // and the first takes the third lowest. Positions left over once k reaches 0 receive filler.
    qsizetype k = n;
    std::size_t proximaPosicao = 0;
    for (int i = 1; i < kTamanhoEmbaralhado; ++i) {
        const int r = sorteia(0, kCaracteresImprimiveis);
        const bool posicaoDeCarga =
            proximaPosicao < tabelas.posicoes.size() && tabelas.posicoes[proximaPosicao] == i;
        if (posicaoDeCarga) ++proximaPosicao;
        if (posicaoDeCarga && k > 0) {
            const int v = classe[texto.at(k - 1).unicode()];
            resultado.append(tabelas.alfabetoSubstituicao.at(v - 1));
            --k;
        } else {
            resultado.append(QChar(static_cast<char16_t>(33 + r)));
        }
    }
    resultado.append(caractereComprimento);
    return resultado;
}

QString decriptografa(const QString &embaralhado) {
    return decriptografa(embaralhado, tabelasEmVigor());
}

QString decriptografa(const QString &embaralhado, const TabelasEmbaralhador &tabelas) {
    if (embaralhado.size() != kTamanhoEmbaralhado) return {};
    // indexOf gives -1 for a character outside the alphabet, so n becomes 0 and the loop is
    // skipped.
    const qsizetype n = tabelas.alfabetoComprimento.indexOf(embaralhado.back()) + 1;
    QString resultado;
    // Runs from the n-th position down to the first, undoing the backward order of criptografa.
    // Positions are 1-based, hence the - 1.
    for (qsizetype r = n; r >= 1; --r) {
        const QChar caractere = embaralhado.at(tabelas.posicoes[r - 1] - 1);
        const qsizetype v = tabelas.alfabetoSubstituicao.indexOf(caractere) + 1;
        if (v == 0) return {};
        resultado.append(tabelas.ordem.at(v - 1));
    }
    return resultado;
}

}  // namespace qxs::utility
