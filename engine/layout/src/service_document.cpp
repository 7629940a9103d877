#include "engine/layout/service_document.h"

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

// LeLayoutsXml.
void cortaLayouts(const QString &marcado, DocumentoServico &documento) {
    QStringList texto;
    for (const QString &linha : common::SeparaLinhas(marcado)) {
        const qsizetype prefixo = linha.indexOf(kSeparadorPrefixo);
        texto << (prefixo < 0 ? linha : linha.mid(prefixo + kSeparadorPrefixo.size()));
    }
    const int cortes = int(std::count_if(texto.cbegin(), texto.cend(),
                                         [](const QString &l) { return l.startsWith(kLoopIni); }));
    for (int corte = 0; corte < cortes; ++corte) {
        qsizetype ini = texto.size() - 1;
        while (ini >= 0 && !texto.at(ini).startsWith(kLoopIni)) --ini;
        if (ini < 0) break;
        const QString nome = campo(texto.at(ini), 2);
        const QString campos = campo(texto.at(ini), 3);
        qsizetype fim = ini + 1;
        while (fim < texto.size() && !(texto.at(fim).startsWith(kLoopFim) &&
                                       campo(texto.at(fim), 2) == nome && campo(texto.at(fim), 3) == campos))
            ++fim;
        if (fim >= texto.size())
            throw ErroLayout(QStringLiteral("Laço %1 sem o fim (#LOOPFIM) no layout de saída")
                                 .arg(nome)
                                 .toStdString());
        const QStringList blocoCortado = texto.mid(ini, fim - ini + 1);
        documento.lacos.append(bloco(nome, campos, blocoCortado.mid(1, blocoCortado.size() - 2)));
        // Every occurrence of the block becomes its "#LOOP:" line.
        const QString linhaLaco = kLoop + nome + kSeparadorCampo + campos;
        QStringList novo;
        for (qsizetype i = 0; i < texto.size();) {
            if (texto.mid(i, blocoCortado.size()) == blocoCortado) {
                novo << linhaLaco;
                i += blocoCortado.size();
            } else {
                novo << texto.at(i++);
            }
        }
        texto = novo;
    }
    documento.principal = {kBlocoPrincipal, QString(), {}, texto};
}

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
    if (documento.comandos.isEmpty())
        throw ErroLayout(QStringLiteral("O documento do serviço não tem comando").toStdString());
    cortaLayouts(common::MarcaLoopsLayout(common::LeSecaoSaida(documentoTexto)), documento);
    documento.modulo = common::LeSecaoModulo(documentoTexto);
    return documento;
}

const BlocoLayout *LocalizaLayout(const DocumentoServico &documento, const QString &nome, const QString &campos) {
    for (const BlocoLayout &b : documento.lacos)
        if (b.nome.compare(nome, Qt::CaseInsensitive) == 0 &&
            (campos.isEmpty() || b.campos.compare(campos, Qt::CaseInsensitive) == 0))
            return &b;
    return nullptr;
}

const ModeloComando *LocalizaComandoSql(const DocumentoServico &documento, const QString &nome) {
    for (const ComandoDocumento &c : documento.comandos)
        if (c.nome == nome) return &c.modelo;
    return nullptr;
}

ValoresPedido LeValoresPedido(const QList<common::LinhaEntrada> &entradas, const QString &pedido) {
    pugi::xml_document doc;
    const bool carregado = xml::load(doc, pedido);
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
        int j = int(valores.chaves.size());
        bool achou = false;
        bool fim = false;
        for (const common::LinhaEntrada &e : entradas) {
            if (e.multipla()) {
                ++j;
                temMultipla = true;
            }
            if (!e.usada()) continue;
            if (!e.multipla()) {
                atual.insert(e.variavel, valor(e, 0).value_or(QString()));
                continue;
            }
            const QString v = valor(e, j - 1).value_or(QString());
            if (v.isEmpty()) {
                fim = true;
                break;
            }
            atual.insert(e.variavel, v);
            valores.chaves.append(v);
            achou = true;
        }
        const bool continua = achou && !fim;
        if (!continua && !valores.chaves.isEmpty()) break;
        valores.copias.append(atual);
        if (!continua) break;
    }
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

void TrocaValoresLayouts(DocumentoServico &documento, const QHash<QString, QString> &valores,
                         const QString &marcador) {
    auto troca = [&](BlocoLayout &b) {
        for (QString &linha : b.linhas) {
            for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                linha.replace(kInIni + it.key() + kInFim, common::GuardaValorLayout(it.value()) + marcador);
            linha = TrocaConstantes(linha);
        }
    };
    troca(documento.principal);
    for (BlocoLayout &b : documento.lacos) troca(b);
}

}  // namespace qxs::engine::layout
