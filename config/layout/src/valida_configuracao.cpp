/*
 * Checks that a layout document is consistent before it is saved: names used in commands and
 * output values must exist, and reserved characters must not appear. Each check gathers the
 * offending names, and falha turns a non-empty list into a failure. ValidaConfiguracao stops at
 * the first check that fails, so the user sees one kind of problem at a time. The function-name
 * helpers also serve the replacement of calls in commands.
 */
#include "config_layout/valida_configuracao.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>

#include "common/layout_tokens.h"
#include "config/cadastro_funcoes.h"

namespace qxs::config {

namespace {

using common::LayoutDocument;
using namespace common::tokens;

// Bounds a single call of entre; marks beyond it are not looked at.
constexpr int kMaximoMarcas = 1000;

// The texts between each `inicio` and the next `fim` of a text (at most kMaximoMarcas).
QStringList entre(const QString &texto, const QString &inicio, const QString &fim) {
    QStringList nomes;
    qsizetype de = 0;
    while (nomes.size() < kMaximoMarcas) {
        const qsizetype abre = texto.indexOf(inicio, de);
        if (abre < 0) break;
        const qsizetype fecha = texto.indexOf(fim, abre + inicio.size());
        if (fecha < 0) break;
        // With a 4-character opening mark at 10 and the closing mark at 18, this takes the 4
        // characters from 14 to 17.
        nomes.append(texto.mid(abre + inicio.size(), fecha - abre - inicio.size()).trimmed());
        de = fecha + fim.size();
    }
    return nomes;
}

QStringList variaveisDeEntradaUsadas(const QString &comando) {
    QStringList nomes;
    // Works line by line, so a mark opened on one line and closed on another is not taken as a
    // variable.
    for (const QString &linha : comando.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        nomes += entre(linha, kInIni, kInFim);
    return nomes;
}

std::optional<FalhaValidacao> falha(const QString &mensagem, const QStringList &nomes) {
    if (nomes.isEmpty()) return std::nullopt;
    return FalhaValidacao{mensagem, nomes};
}

// Names must match exactly, including case. A missing name is listed once per use, so it can
// appear several times in the message.
std::optional<FalhaValidacao> verificaEntradas(const LayoutDocument &d) {
    QStringList conhecidas;
    for (const common::VariavelEntrada &v : d.entradas) conhecidas.append(v.variavel.trimmed());
    QStringList faltam;
    for (const common::ComandoEntrada &c : d.comandos)
        for (const QString &nome : variaveisDeEntradaUsadas(c.comando))
            if (!conhecidas.contains(nome)) faltam.append(nome);
    return falha(kVariaveisEntrada, faltam);
}

// An output variable passes if it occurs as a word in any command, whatever its role there; the
// SQL is not parsed. "select a.NOME, b.ID" gives SELECT, A, NOME, B and ID. Parentheses do not
// separate words, so "count(X)" stays whole and X is found only if it also stands alone, as in
// "count(X) as X".
std::optional<FalhaValidacao> verificaSaidas(const LayoutDocument &d) {
    QSet<QString> palavras;
    const QRegularExpression separadores(QStringLiteral("[\\s.,]+"));
    for (const common::ComandoEntrada &c : d.comandos)
        for (const QString &palavra : c.comando.toUpper().split(separadores, Qt::SkipEmptyParts)) palavras.insert(palavra);
    QStringList faltam;
    for (const common::NoSaida &no : d.nos)
        for (const QString &nome : entre(no.valor, kOuIni, kOuFim))
            if (!palavras.contains(nome.toUpper())) faltam.append(nome);
    return falha(kVariaveisSaida, faltam);
}

// Stored names are full headers, so NomeChamada reduces them to the bare name before the
// comparison, which ignores case.
QStringList funcoesDesconhecidas(const LayoutDocument &d, const QStringList &textos) {
    QStringList conhecidas;
    for (const common::FuncaoFonte &f : d.funcoes) conhecidas.append(NomeChamada(f.nome).toUpper());
    QStringList faltam;
    for (const QString &texto : textos)
        for (const QString &nome : FuncoesChamadas(texto))
            if (!conhecidas.contains(nome.toUpper())) faltam.append(nome);
    return faltam;
}

std::optional<FalhaValidacao> verificaFuncoesComandos(const LayoutDocument &d) {
    QStringList textos;
    for (const common::ComandoEntrada &c : d.comandos) textos.append(c.comando);
    return falha(kFuncoesComando, funcoesDesconhecidas(d, textos));
}

// A node with ocorrencia 1 needs a command of the same name, matched by case but not by
// surrounding spaces.
std::optional<FalhaValidacao> verificaGrupos(const LayoutDocument &d) {
    QStringList comandos;
    for (const common::ComandoEntrada &c : d.comandos) comandos.append(c.nome.trimmed());
    QStringList faltam;
    for (const common::NoSaida &no : d.nos)
        if (no.ocorrencia == 1 && !comandos.contains(no.descricao.trimmed())) faltam.append(no.descricao.trimmed());
    return falha(kGruposSemComando, faltam);
}

std::optional<FalhaValidacao> verificaFuncoesValores(const LayoutDocument &d) {
    QStringList textos;
    for (const common::NoSaida &no : d.nos) textos.append(no.valor);
    return falha(kFuncoesValor, funcoesDesconhecidas(d, textos));
}

bool temAlgum(const QStringList &campos, const QString &caracteres) {
    for (const QString &campo : campos)
        for (QChar c : caracteres)
            if (campo.contains(c)) return true;
    return false;
}

// The forbidden characters depend on the field. Commands and function sources may contain
// semicolons, which SQL and code need, so only the backslash is refused there.
std::optional<FalhaValidacao> verificaReservados(const LayoutDocument &d) {
    QStringList itens;
    for (const common::VariavelEntrada &v : d.entradas) {
        const QStringList campos{v.variavel, v.caminhoXml, v.atributos, v.atributoBuscar, v.multiplo};
        if (temAlgum(campos, QStringLiteral("\\;")) || v.variavel.contains(kLoopIniEntrada)) itens.append(v.variavel);
    }
    for (const common::ComandoEntrada &c : d.comandos)
        if (temAlgum({c.nome, c.comando}, QStringLiteral("\\"))) itens.append(c.nome);
    for (const common::NoSaida &no : d.nos) {
        bool reservado = temAlgum({no.descricao, no.valor, no.valorCasoNulo, no.obrigatorio}, QStringLiteral("\\;")) ||
                         no.descricao.contains(u'/');
        // Attributes matter only for ocorrencia 0 and columns only for 1, matching what
        // TrocaOcorrencia keeps. An equals sign is refused in an attribute's name but allowed in
        // its value.
        if (no.ocorrencia == 0)
            for (const common::AtributoNo &a : no.atributos)
                reservado = reservado || temAlgum({a.campo}, QStringLiteral("\\;|=")) || temAlgum({a.valor}, QStringLiteral("\\;|"));
        if (no.ocorrencia == 1) reservado = reservado || temAlgum(no.colunas, QStringLiteral("\\;|"));
        if (reservado) itens.append(no.descricao);
    }
    for (const common::FuncaoFonte &f : d.funcoes)
        if (temAlgum({f.comando}, QStringLiteral("\\"))) itens.append(f.nome);
    return falha(kItensReservados, itens);
}

}  // namespace

// For the names A and B, the message is followed by a line break and [A,B].
QString FalhaValidacao::texto() const {
    return mensagem + QStringLiteral("\r\n[") + nomes.join(u',') + QStringLiteral("].");
}

QString NomeChamada(const QString &nomeFuncao) {
    return leCabecalho(nomeFuncao).nome;
}

// A call's name runs from the opening mark to the next "["; without that bracket nothing is
// returned, and callers using value(0) get an empty name.
QStringList FuncoesChamadas(const QString &texto) {
    return entre(texto, kFtIni, QStringLiteral("["));
}

std::optional<FalhaValidacao> ValidaConfiguracao(const LayoutDocument &documento) {
    // The order decides which failure is reported when several checks would fail.
    const std::function<std::optional<FalhaValidacao>(const LayoutDocument &)> verificacoes[] = {
        verificaEntradas, verificaSaidas, verificaFuncoesComandos, verificaGrupos, verificaFuncoesValores,
        verificaReservados};
    for (const auto &verifica : verificacoes)
        if (std::optional<FalhaValidacao> resultado = verifica(documento)) return resultado;
    return std::nullopt;
}

}  // namespace qxs::config
