/*
 * Turns the text of a service document into a DocumentoServico and puts the values of one request
 * into it. LeConfigLayout reads the input lines, then the commands, then hands the output section
 * to LeLayoutsXml, which cuts the loop blocks out of it. LeValoresPedido evaluates the input lines
 * against a request and gives the value sets; TrocaValoresLayouts writes one such set into the
 * layout lines in place, so the blocks must have been read before. The Localiza functions return
 * pointers into the document's own lists, which hold only while those lists are left unchanged.
 */
#include "engine/layout/service_document.h"

#include <QSet>
#include <algorithm>
#include <optional>

#include "common/layout_routines.h"
#include "common/layout_tokens.h"
#include "common/layout_values.h"
#include "common/string_routines.h"
#include "rtl/text.h"
#include "xml/xml.h"

namespace qxs::engine::layout {

namespace {

using namespace common::tokens;

QString campo(const QString &linha, int n) {
    return common::SeparaCampos(linha, n, kSeparadorCampo);
}

BlocoLayout bloco(const QString &nome, const QString &campos, QStringList linhas) {
    return {nome, campos, campos.split(kSeparadorItem), std::move(linhas)};
}

}  // namespace

void LeLayoutsXml(const QString &marcado, DocumentoServico &documento, LacoSemFim semFim) {
    struct Linha {
        QString texto;
        bool tomada = false;  // a start line already taken (its block had no end)
    };
    QList<Linha> texto;
    for (const QString &linha : common::SeparaLinhas(marcado)) {
        const qsizetype prefixo = linha.indexOf(kSeparadorPrefixo);
        texto.append({prefixo < 0 ? linha : linha.mid(prefixo + kSeparadorPrefixo.size())});
    }
    const auto inicio = [&](qsizetype i) { return !texto.at(i).tomada && texto.at(i).texto.startsWith(kLoopIni); };
    // Each pass below uses up at least one start line, so this count bounds the passes. Identical
    // blocks go in a single pass, and the search then runs out of start lines early.
    const int cortes = int(std::count_if(texto.cbegin(), texto.cend(),
                                         [](const Linha &l) { return l.texto.startsWith(kLoopIni); }));
    for (int corte = 0; corte < cortes; ++corte) {
        qsizetype ini = texto.size() - 1;
        while (ini >= 0 && !inicio(ini)) --ini;
        if (ini < 0) break;
        const QString nome = campo(texto.at(ini).texto, 2);
        const QString campos = campo(texto.at(ini).texto, 3);
        // The end line must repeat both the name and the columns of the start line; other end
        // lines are passed over and stay in the block as text.
        qsizetype fim = ini + 1;
        while (fim < texto.size() && !(texto.at(fim).texto.startsWith(kLoopFim) &&
                                       campo(texto.at(fim).texto, 2) == nome &&
                                       campo(texto.at(fim).texto, 3) == campos))
            ++fim;
        if (fim >= texto.size()) {
            if (semFim == LacoSemFim::Erro)
                throw ErroLayout(QStringLiteral("Laço %1 sem o fim (#LOOPFIM) no layout de saída")
                                     .arg(nome)
                                     .toStdString());
            // A loop without its end gets an entry with no lines and completo false. Its start
            // line stays in the text, and must be marked as taken or the next pass would find the
            // same line again.
            BlocoLayout vazio = bloco(nome, campos, {});
            vazio.completo = false;
            documento.lacos.append(vazio);
            texto[ini].tomada = true;
            continue;
        }
        QStringList blocoCortado;
        for (qsizetype i = ini; i <= fim; ++i) blocoCortado << texto.at(i).texto;
        // Drops the start and end lines. fim is at least ini + 1, so there are two lines to drop,
        // and a loop with nothing between them gives an empty list.
        documento.lacos.append(bloco(nome, campos, blocoCortado.mid(1, blocoCortado.size() - 2)));
        // Every occurrence of the block becomes its "#LOOP:" line.
        const QString linhaLaco = kLoop + nome + kSeparadorCampo + campos;
        QList<Linha> novo;
        for (qsizetype i = 0; i < texto.size();) {
            bool igual = i + blocoCortado.size() <= texto.size();
            for (qsizetype k = 0; igual && k < blocoCortado.size(); ++k)
                igual = texto.at(i + k).texto == blocoCortado.at(k);
            if (igual) {
                novo.append({linhaLaco});
                i += blocoCortado.size();
            } else {
                novo.append(texto.at(i++));
            }
        }
        texto = novo;
    }
    // Whatever was not cut is the main block, start lines without an end included.
    QStringList principal;
    for (const Linha &l : std::as_const(texto)) principal << l.texto;
    documento.principal = {kBlocoPrincipal, QString(), {}, principal};
}

namespace {

// Element text loses its outer XML blanks, while an attribute value is returned as it stands; a
// missing attribute gives an empty text.
QString valorDoNo(const pugi::xpath_node &no, const QString &atributo) {
    if (atributo.isEmpty()) return xml::trimXmlSpace(xml::textOf(no));
    return xml::fromUtf8(no.node().attribute(xml::toUtf8(atributo).c_str()).value());
}

}  // namespace

DocumentoServico LeConfigLayout(const QString &documentoTexto) {
    DocumentoServico documento;
    for (const QString &linha : common::SeparaLinhas(common::LeSecaoEntrada(documentoTexto))) {
        if (common::LinhaEntradaIgnorada(linha)) continue;
        documento.entradas.append(common::LeLinhaEntrada(linha));
    }
    for (const common::TComandoSql &comando : common::LeComandosLayout(documentoTexto))
        documento.comandos.append({comando.Nome, ModeloComando::le(comando.Comando)});
    // Thrown before the output section is cut, so a missing command is reported ahead of a loop
    // without its end.
    if (documento.comandos.isEmpty())
        throw ErroLayout(QStringLiteral("O documento do serviço não tem comando").toStdString());
    LeLayoutsXml(common::MarcaLoopsLayout(common::LeSecaoSaida(documentoTexto)), documento);
    documento.modulo = common::LeSecaoModulo(documentoTexto);
    return documento;
}

// Gives the first match in the order of lacos, or null. An empty campos accepts a block with any
// columns.
const BlocoLayout *LocalizaLayout(const DocumentoServico &documento, const QString &nome, const QString &campos) {
    for (const BlocoLayout &b : documento.lacos)
        if (b.nome.compare(nome, Qt::CaseInsensitive) == 0 &&
            (campos.isEmpty() || b.campos.compare(campos, Qt::CaseInsensitive) == 0))
            return &b;
    return nullptr;
}

// Compares the name with its exact case, unlike LocalizaLayout; null when there is no such
// command.
const ModeloComando *LocalizaComandoSql(const DocumentoServico &documento, const QString &nome) {
    for (const ComandoDocumento &c : documento.comandos)
        if (c.nome == nome) return &c.modelo;
    return nullptr;
}

// Makes one pass over the input lines per value set, until a multiple line finds no further value.
// With one multiple line and the nodes A and B, passes one and two give a copy each, and pass
// three finds nothing and ends the loop.
ValoresPedido LeValoresPedido(const QList<common::LinhaEntrada> &entradas, const QString &pedido) {
    pugi::xml_document doc;
    const bool carregado = xml::load(doc, pedido);
    // indice counts from 0. A request that did not load and an index past the last node both give
    // no value, which the callers turn into an empty text.
    auto valor = [&](const common::LinhaEntrada &e, int indice) -> std::optional<QString> {
        if (!carregado) return std::nullopt;
        const pugi::xpath_node_set nos = xml::select(doc, e.caminhoCompleto());
        if (indice >= int(nos.size())) return std::nullopt;
        return valorDoNo(nos[std::size_t(indice)], e.atributoBuscar);
    };

    ValoresPedido valores;
    bool temMultipla = false;
    QHash<QString, QString> atual;
    for (;;) {
        // Starts from the keys already found, so with one multiple line each pass reads the node
        // after the last one used.
        int j = int(valores.chaves.size());
        bool achou = false;
        bool fim = false;
        // The first line of a variable fills its slots; a later line of the same variable finds none left.
        QSet<QString> dadas;
        // The set is new in each pass: a variable takes a fresh value per copy, yet within a pass
        // the first line wins.
        const auto da = [&](const QString &variavel, const QString &v) {
            if (!dadas.contains(variavel)) atual.insert(variavel, v);
            dadas.insert(variavel);
        };
        for (const common::LinhaEntrada &e : entradas) {
            if (e.multipla()) {
                ++j;
                // Noted before the usada() check, so an unused multiple line counts for
                // multiplaSemOcorrencia too.
                temMultipla = true;
            }
            if (!e.usada()) continue;
            if (!e.multipla()) {
                da(e.variavel, valor(e, 0).value_or(QString()));
                continue;
            }
            const QString v = valor(e, j - 1).value_or(QString());
            // An occurrence with empty text ends the repetition just as a missing one does; nodes
            // after it are not read.
            if (v.isEmpty()) {
                fim = true;
                break;
            }
            da(e.variavel, v);
            valores.chaves.append(v);
            achou = true;
        }
        const bool continua = achou && !fim;
        // Once there are keys, the pass that ran out is dropped, since atual may be half updated.
        // Without keys its values are kept as the single copy.
        if (!continua && !valores.chaves.isEmpty()) break;
        valores.copias.append(atual);
        if (!continua) break;
    }
    // copias is empty when the very first pass found a key and a later multiple line then had
    // none; the values gathered so far serve instead.
    valores.finais = valores.copias.isEmpty() ? atual : valores.copias.last();
    valores.multiplaSemOcorrencia = temMultipla && valores.chaves.isEmpty();
    return valores;
}

QString TrocaConstantes(const QString &linha) {
    QString out = linha;
    const auto cs = rtl::ReplaceAll | rtl::IgnoreCase;
    out = rtl::stringReplace(out, kDfCurrency, kValorCurrency, cs);
    out = rtl::stringReplace(out, kDfCountry, kValorCountry, cs);
    return rtl::stringReplace(out, kDfLang, kValorLang, cs);
}

// The marker follows each inserted value, even an empty one. Slots whose variable is not in
// valores stay as written.
QString TrocaValoresTexto(const QString &texto, const QHash<QString, QString> &valores, const QString &marcador) {
    QString out = texto;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        out.replace(kInIni + it.key() + kInFim, common::GuardaValorLayout(it.value()) + marcador);
    return TrocaConstantes(out);
}

void TrocaValoresLayouts(DocumentoServico &documento, const QHash<QString, QString> &valores,
                         const QString &marcador) {
    auto troca = [&](BlocoLayout &b) {
        for (QString &linha : b.linhas) linha = TrocaValoresTexto(linha, valores, marcador);
    };
    troca(documento.principal);
    for (BlocoLayout &b : documento.lacos) troca(b);
}

}  // namespace qxs::engine::layout
