// The engine's interpretation of a service layout document: reading it, filling in the request's values and
// expanding its loops. The work is the shared interpreter core's (engine/layout); here the engine's own
// forms: the records of the document (TComandosSql, TLayoutsXml), statements as text sent to the query
// service, a failed reply as an error of the expansion.
#include "common/layout_document.h"
#include "common/layout_routines.h"
#include "common/layout_tokens.h"
#include "common/layout_values.h"
#include "common/string_routines.h"
#include "common/xml_reply.h"
#include "engine/layout/service_document.h"
#include "engine/message/qxc_modulos.h"
#include "engine/message/soap_reply.h"
#include "rtl/text.h"

namespace qxs::engine {

namespace {

using namespace common::tokens;

// Both marker builders serve two directions: paraLayoutsXml writes the markers around a block and
// paraDocumento recognises them by comparing with the same text. A change of form has to be made
// for both at once.
QString marcaIni(const QString &nome, const QString &campos) {
    return kLoopIni + nome + kSeparadorCampo + campos;
}
QString marcaFim(const QString &nome, const QString &campos) {
    return kLoopFim + nome + kSeparadorCampo + campos;
}

// Lines without "\" in, each followed by "\" and CR LF out.
QString textoLayout(const QStringList &linhas) {
    QStringList comFim;
    for (const QString &linha : linhas) comFim << linha + kFimLinha;
    return common::textoDasLinhas(comFim);
}

common::TLayoutsXml paraLayoutsXml(const layout::DocumentoServico &documento) {
    // The main block goes in first, without fields, and the loops follow in document order.
    // paraDocumento depends on this, as it tells the main block by its index and not by its name.
    common::TLayoutsXml layouts{{kBlocoPrincipal, QString(), {}, textoLayout(documento.principal.linhas)}};
    for (const layout::BlocoLayout &b : documento.lacos) {
        common::TLayoutXml layout{b.nome, b.campos, {}, QString()};
        for (const QString &coluna : b.colunas) layout.Valor.append({coluna, QVariant()});
        // A block that is not complete stays in the list with its name, fields and columns, but
        // its Layout remains empty.
        if (b.completo)
            layout.Layout = textoLayout(QStringList{marcaIni(b.nome, b.campos)} + b.linhas +
                                        QStringList{marcaFim(b.nome, b.campos)});
        layouts.append(layout);
    }
    return layouts;
}

// The blocks and commands as the core reads them; a block's markers are removed (any case).
layout::DocumentoServico paraDocumento(const common::TComandosSql &comandos,
                                       const common::TLayoutsXml &layouts) {
    layout::DocumentoServico documento;
    for (const common::TComandoSql &c : comandos)
        documento.comandos.append({c.Nome, layout::ModeloComando::le(c.Comando)});
    // This reverses paraLayoutsXml after the callers have filled values into the texts. The
    // columns are taken again from Campos, so the Valor entries have no effect here.
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        const common::TLayoutXml &l = layouts.at(i);
        layout::BlocoLayout bloco{l.Nome, l.Campos, l.Campos.split(kSeparadorItem), {}};
        for (const QString &linha : common::SeparaLinhas(l.Layout)) {
            // Only a whole line equal to this block's own marker is dropped. Markers of another
            // name or field list stay in the body as ordinary lines.
            if (linha.compare(marcaIni(l.Nome, l.Campos), Qt::CaseInsensitive) == 0 ||
                linha.compare(marcaFim(l.Nome, l.Campos), Qt::CaseInsensitive) == 0)
                continue;
            bloco.linhas << linha;
        }
        if (i == 0)
            documento.principal = bloco;
        else
            documento.lacos.append(bloco);
    }
    return documento;
}

// The rows of a data set as the core reads them: each value with the platform's text of it.
layout::Linhas linhasDe(dataset::ClientDataSet &dados, qint64 maximo) {
    // Column names and cells are paired by position, so the order of fieldDefs has to agree with
    // field(i).
    layout::Linhas linhas;
    for (const dataset::FieldDef &f : dados.fieldDefs()) linhas.colunas << f.name;
    // Reading stops without an error at maximo rows. With maximo 2 and five rows, two are copied
    // and the cursor is left on the third; with maximo 0 only the column names come back.
    for (dados.first(); !dados.eof() && qint64(linhas.linhas.size()) < maximo; dados.next()) {
        std::vector<layout::Celula> linha;
        for (int i = 0; i < dados.fieldCount(); ++i) {
            const dataset::Field campo = dados.field(i);
            linha.push_back({campo.value(), campo.asString()});
        }
        linhas.linhas.push_back(std::move(linha));
    }
    return linhas;
}

// One row of NULLs: what filling from a data set without rows gives.
layout::Linhas linhaNula(const QStringList &colunas) {
    layout::Linhas nula{colunas, {std::vector<layout::Celula>(std::size_t(colunas.size()))}};
    return nula;
}

}  // namespace

void TdmQxCModulos::LeConfigLayout(const QString &AXml, QStringList &AXmlInput,
                                   common::TComandosSql &AComandosSql, common::TLayoutsXml &ALayoutsXml,
                                   QStringList &AComandoPascal) {
    AXmlInput = common::SeparaLinhas(common::LeSecaoEntrada(AXml));
    AComandosSql = common::LeComandosLayout(AXml);
    // Only the main block and the loops of this document are used. The commands come straight from
    // the text through LeComandosLayout, so its own command list plays no part.
    layout::DocumentoServico documento;
    // The loops of the output section have to be marked before LeLayoutsXml reads it, hence the
    // nesting of the calls.
    layout::LeLayoutsXml(common::MarcaLoopsLayout(common::LeSecaoSaida(AXml)), documento,
                         layout::LacoSemFim::LayoutVazio);
    ALayoutsXml = paraLayoutsXml(documento);
    AComandoPascal = common::SeparaLinhas(common::LeSecaoModulo(AXml), QString(kFimLinha));
}

QString TdmQxCModulos::TrocaConstantes(const QString &AValue) {
    return layout::TrocaConstantes(AValue);
}

void TdmQxCModulos::TrocaValoresComandos(const QString &ARequest, const QStringList &AXmlInput,
                                         common::TComandosSql &AComandosSql,
                                         common::TLayoutsXml &ALayoutsXml) {
    // First step of filling a service: the request's values go into the commands and layouts.
    // MontaResultadoLayout sets no entradas of its own, so this has to run before it.
    QList<common::LinhaEntrada> entradas;
    for (const QString &linha : AXmlInput) {
        if (common::LinhaEntradaIgnorada(linha)) continue;
        common::LinhaEntrada entrada = common::LeLinhaEntrada(linha);
        entrada.multiplo.clear();  // this engine reads one value per input
        entradas.append(entrada);
    }
    const QHash<QString, QString> valores = layout::LeValoresPedido(entradas, ARequest).finais;

    layout::ValoresComando comando;
    // comando keeps a pointer to valores, which therefore has to live until the last monta below.
    comando.entradas = &valores;
    comando.literais = true;
    comando.chamaFuncao = [this](const QString &chamada) { return jvComando_.ExecutaComandoValor(chamada); };
    for (common::TComandoSql &c : AComandosSql) {
        // Each command starts with a counter of its own, whereas MontaComandoSQL uses one for its
        // whole text.
        int contador = 0;
        // kErroBranco is removed after the filling, so that occurrences brought in by values or
        // function results go too. The result replaces the command's text and is parsed again by
        // paraDocumento.
        c.Comando = rtl::stringReplace(layout::ModeloComando::le(c.Comando).monta(comando, contador).sql,
                                       kErroBranco, QString(), rtl::ReplaceAll | rtl::IgnoreCase);
    }
    for (common::TLayoutXml &l : ALayoutsXml)
        l.Layout = layout::TrocaValoresTexto(l.Layout, valores, QString());
}

void TdmQxCModulos::MontaComandoSQL(const QString &ARequest, const QStringList &AXmlInput,
                                    QStringList &AComandoSQL, QStringList &AXmlOutput) {
    QHash<QString, QString> valores;
    QString saida = common::textoDasLinhas(AXmlOutput);
    for (const QString &linha : AXmlInput) {
        // An input line holds the variable, the XPath and an optional attribute, in that order.
        const QString variavel = rtl::trim(common::SeparaCampos(linha, 1, kSeparadorCampo));
        const QString caminho = rtl::trim(common::SeparaCampos(linha, 2, kSeparadorCampo));
        const QString atributo = rtl::trim(common::SeparaCampos(linha, 3, kSeparadorCampo));
        // The first line for a variable wins; later ones with the same name are skipped. Lines
        // without a variable or a path are ignored.
        if (variavel.isEmpty() || caminho.isEmpty() || valores.contains(variavel)) continue;
        // A path that matches nothing gives an empty value, which is still stored and replaces the
        // variable's marker in the output.
        const QString valor = common::LeValorXPath(ARequest, caminho, atributo, 0);
        valores.insert(variavel, valor);
        // The value goes in through GuardaValorLayout, so AXmlOutput leaves here with values still
        // in their held form.
        saida.replace(kInIni + variavel + kInFim, common::GuardaValorLayout(valor));
    }
    // The calls stay in the text, their arguments filled, and are resolved line by line below.
    layout::ValoresComando comando;
    comando.entradas = &valores;
    comando.literais = true;
    comando.chamaFuncao = [](const QString &chamada) { return chamada; };
    int contador = 0;
    const QString sql =
        layout::ModeloComando::le(common::textoDasLinhas(AComandoSQL)).monta(comando, contador).sql;
    // The list is emptied only now, because its text was the source of sql above.
    AComandoSQL.clear();
    for (const QString &linha : common::linhasDoTexto(sql))
        AComandoSQL << (linha.contains(kFtIni, Qt::CaseInsensitive) ? jvComando_.ExecutaComandoValor(linha)
                                                                    : linha);
    AXmlOutput = common::linhasDoTexto(saida);
}

QString TdmQxCModulos::MontaResultadoLayout(const common::TComandosSql &AComandosSql,
                                            const common::TLayoutsXml &ALayoutsXml,
                                            dataset::ClientDataSet &AResultPrincipal, QString &AErro) {
    // AErro tells success from failure: it stays empty when the layout was built. On a failure the
    // result is empty, so callers have to look at AErro and not only at the returned text.
    AErro.clear();
    try {
        layout::DocumentoServico documento = paraDocumento(AComandosSql, ALayoutsXml);
        const layout::Linhas principais = linhasDe(AResultPrincipal, limites.linhasPrincipais);
        // Without main rows the fields of the main block are filled from one row of NULLs here,
        // since the expansion below still receives principais with no row.
        if (principais.linhas.empty())
            documento.principal.linhas =
                layout::PreencheCamposLayout(documento.principal.linhas, linhaNula(principais.colunas), 0);

        layout::ValoresComando valores;
        valores.literais = true;
        valores.forma = layout::FormaValoresDoBanco(TipoBanco());
        valores.chamaFuncao = [this](const QString &chamada) {
            return jvComando_.ExecutaComandoValor(chamada);
        };
        // Runs one loop's statement for the expansion, which passes the largest number of rows it
        // accepts.
        const layout::ExecutaConsulta consulta = [this](const layout::ComandoMontado &comando,
                                                        qint64 maximo) {
            const QString reply = ConsultaSoap(comando.sql);
            const StatusResposta status = LeStatusResposta(reply);
            // The code has to be tested before loading, because CarregaDadosResposta passes over a
            // failed reply silently. A reply that is not XML has an empty code and fails here too,
            // with an empty pair of quotes in the message.
            if (!status.sucesso())
                throw MessageEngineError(QStringLiteral("A consulta de um laço falhou: código \"%1\" - %2")
                                             .arg(status.codigo, status.descricao));
            // A data set per call keeps the rows of one loop's query apart from those of another.
            dataset::ClientDataSet dados;
            CarregaDadosResposta(reply, dados);
            return linhasDe(dados, maximo);
        };
        layout::PreenchimentoLayout preenchimento(documento, valores, consulta, limites);
        return textoLayout(preenchimento.MontaResultadoLayout(principais));
    } catch (const MessageEngineError &e) {
        // The specific handlers come before std::exception, which would otherwise catch them
        // first. They take the QString text as it is, while the general one decodes what() as
        // UTF-8.
        AErro = e.text();
    } catch (const QxCSServiceError &e) {
        AErro = e.text();
    } catch (const std::exception &e) {
        AErro = QString::fromUtf8(e.what());
    }
    return {};
}

}  // namespace qxs::engine
