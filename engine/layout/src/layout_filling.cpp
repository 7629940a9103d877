/*
 * Produces the filled output lines from the main command's rows and from the nested queries it
 * runs on the way. Lines are cut at their column slots once by prepara and then joined with the
 * cells of each row by preenche. MontaResultadoLayout does this for the main text and the main
 * loop; rows whose lines hold nested loops go on to MontaLoopLayout, which fills the loop's
 * command from the enclosing row, runs it and calls itself for deeper loops. The count of nested
 * rows and the parameter counter are members and run on across all these queries.
 */
#include "engine/layout/layout_filling.h"

#include <QHash>

#include "common/layout_routines.h"
#include "common/layout_tokens.h"
#include "common/layout_values.h"
#include "common/string_routines.h"
#include "rtl/text.h"

namespace qxs::engine::layout {

namespace {

using namespace common::tokens;

// The first column of each name, in upper case.
QHash<QString, int> indiceColunas(const Linhas &dados) {
    QHash<QString, int> indice;
    for (int i = 0; i < dados.colunas.size(); ++i) {
        const QString nome = rtl::upperAscii(dados.colunas.at(i));
        // When two columns share a name apart from ASCII case, the first wins: "Codigo" and
        // "CODIGO" both lead to index 0.
        if (!indice.contains(nome)) indice.insert(nome, i);
    }
    return indice;
}

QString valorNoLayout(const Celula &celula) {
    // The text is trimmed before the test for empty, so a cell of blanks gets the same mark as a
    // null.
    const QString valor =
        celula.valor.isNull() ? QString() : common::LimpaValorLayout(rtl::trim(celula.texto));
    return common::GuardaValorLayout(valor.isEmpty() ? kErroBranco : valor);
}

// Lines read once for filling from many rows: each line cut at its "<OU>" slots (any case). A slot of a
// column the rows have becomes that column's index; one of another column stays as written.
struct LinhasPreparadas {
    struct Linha {
        QStringList textos;        // the text around the slots: one more than the slots
        std::vector<int> colunas;  // per slot, the column index
    };
    std::vector<Linha> linhas;
};

LinhasPreparadas prepara(const QStringList &linhas, const QHash<QString, int> &indice) {
    LinhasPreparadas preparadas;
    preparadas.linhas.reserve(std::size_t(linhas.size()));
    for (const QString &original : linhas) {
        LinhasPreparadas::Linha linha;
        QString texto;
        // Everything before this position is already in textos or in texto, which collects the
        // text since the last slot accepted.
        qsizetype feito = 0;
        for (;;) {
            const qsizetype ini = original.indexOf(kOuIni, feito, Qt::CaseInsensitive);
            if (ini < 0) break;
            const qsizetype fim = original.indexOf(kOuFim, ini + kOuIni.size(), Qt::CaseInsensitive);
            // An opening marker without its end is no slot; it stays in the text with the rest of
            // the line.
            if (fim < 0) break;
            const QString nome = original.mid(ini + kOuIni.size(), fim - ini - kOuIni.size());
            const auto coluna = indice.find(rtl::upperAscii(nome));
            if (coluna == indice.end()) {
                // Only the opening marker is passed over, not the whole slot, so a valid slot that
                // begins inside the supposed name is still found: in "<OU><OU>X</OU>" the second
                // marker gives column X.
                texto += original.mid(feito, ini + kOuIni.size() - feito);
                feito = ini + kOuIni.size();
                continue;
            }
            linha.textos << texto + original.mid(feito, ini - feito);
            linha.colunas.push_back(*coluna);
            texto.clear();
            feito = fim + kOuFim.size();
        }
        // The closing text is added even when empty, which keeps textos one longer than colunas,
        // as preenche relies on. "A<OU>X</OU>B" with X at index 2 gives the texts "A" and "B" and
        // the column 2.
        linha.textos << texto + original.mid(feito);
        preparadas.linhas.push_back(std::move(linha));
    }
    return preparadas;
}

QStringList preenche(const LinhasPreparadas &preparadas, const Linhas &dados, std::size_t linha) {
    QStringList out;
    out.reserve(qsizetype(preparadas.linhas.size()));
    // The row must exist: at() throws std::out_of_range for an index past the end, and so for any
    // index when there are no rows.
    const std::vector<Celula> &celulas = dados.linhas.at(linha);
    for (const LinhasPreparadas::Linha &l : preparadas.linhas) {
        QString texto = l.textos.first();
        for (std::size_t i = 0; i < l.colunas.size(); ++i)
            texto += valorNoLayout(celulas.at(std::size_t(l.colunas[i]))) + l.textos.at(qsizetype(i) + 1);
        out << texto;
    }
    return out;
}

bool temLinhaLaco(const QStringList &linhas) {
    for (const QString &l : linhas)
        if (l.startsWith(kLoop)) return true;
    return false;
}

// Starts each column of the block as null with empty text. DefineValoresLaco only fills entries
// that exist, so they have to be created here first.
LacoEnvolvente lacoVazio(const BlocoLayout &bloco) {
    LacoEnvolvente laco{bloco.nome, {}};
    for (const QString &coluna : bloco.colunas) laco.valores.append({coluna, db::Value(), QString()});
    return laco;
}

}  // namespace

QStringList PreencheCamposLayout(const QStringList &linhas, const Linhas &dados, std::size_t linha) {
    return preenche(prepara(linhas, indiceColunas(dados)), dados, linha);
}

void DefineValoresLaco(LacoEnvolvente &laco, const Linhas &dados, std::size_t linha) {
    const QHash<QString, int> indice = indiceColunas(dados);
    for (ValorLaco &v : laco.valores) {
        const auto coluna = indice.find(rtl::upperAscii(v.nome));
        // A column that the rows do not have keeps its earlier value, which is the null from
        // lacoVazio for the loops filled here.
        if (coluna == indice.end()) continue;
        const Celula &celula = dados.linhas.at(linha).at(std::size_t(*coluna));
        v.valor = celula.valor;
        v.texto = celula.texto;
    }
}

// The document is kept by reference and must outlive this object, while the values and the query
// function are taken over.
PreenchimentoLayout::PreenchimentoLayout(const DocumentoServico &documento, ValoresComando valores,
                                         ExecutaConsulta consulta, LimitesLayout limites)
    : documento_(documento),
      valores_(std::move(valores)),
      consulta_(std::move(consulta)),
      limites_(limites) {}

QStringList PreenchimentoLayout::MontaResultadoLayout(const Linhas &principais) {
    const QHash<QString, int> indice = indiceColunas(principais);
    // Without main rows the main text keeps its column slots as written, and the main loop's line
    // below is replaced by nothing.
    QStringList texto = principais.linhas.empty()
                            ? documento_.principal.linhas
                            : preenche(prepara(documento_.principal.linhas, indice), principais, 0);
    const BlocoLayout *principal = LocalizaLayout(documento_, kLoopPrincipal);
    if (!principal)
        throw ErroLayout(
            QStringLiteral("O layout de saída não tem o laço %1").arg(kLoopPrincipal).toStdString());
    LacoEnvolvente laco = lacoVazio(*principal);
    QStringList repetidas;
    const LinhasPreparadas bloco = prepara(principal->linhas, indice);
    const std::size_t quantas = std::min(principais.linhas.size(), std::size_t(limites_.linhasPrincipais));
    for (std::size_t linha = 0; linha < quantas; ++linha) {
        const QStringList preenchidas = preenche(bloco, principais, linha);
        // Rows without a nested loop line are finished here, without setting loop values that no
        // command would read.
        if (!temLinhaLaco(preenchidas)) {
            repetidas += preenchidas;
            continue;
        }
        // Must come before the nested loops are expanded, since their commands take the enclosing
        // row's values from this object.
        DefineValoresLaco(laco, principais, linha);
        repetidas += MontaLoopLayout(preenchidas, laco, 1);
    }
    // Rebuilds the line that the cutting left in the main text for this loop. It has to match the
    // whole line, so name, separator and columns must be written just as they were there.
    const QString linhaLaco = kLoop + principal->nome + kSeparadorCampo + principal->campos;
    QStringList resultado;
    for (const QString &l : std::as_const(texto)) {
        if (l == linhaLaco)
            resultado += repetidas;
        else
            resultado << l;
    }
    return resultado;
}

QStringList PreenchimentoLayout::MontaLoopLayout(const QStringList &linhas, const LacoEnvolvente &envolvente,
                                                 int profundidade) {
    QStringList out;
    for (const QString &linha : linhas) {
        if (!linha.startsWith(kLoop)) {
            out << linha;
            continue;
        }
        // The main loop counts as level 1, so with a limit of 32 there can be 31 loops nested
        // below it. The check also ends a loop that contains itself.
        if (profundidade >= limites_.profundidade)
            throw ErroLayout(
                QStringLiteral("Laços aninhados além de %1 níveis").arg(limites_.profundidade).toStdString());
        // For "ITENS|N;COD|QTD" the name is "ITENS|N" and the columns are "COD|QTD". The block is
        // looked up by both, the command only by the first item of the name.
        const QString resto = linha.mid(kLoop.size());
        const QString nome = common::SeparaCampos(resto, 1, kSeparadorCampo);
        const QString campos = common::SeparaCampos(resto, 2, kSeparadorCampo);
        const BlocoLayout *bloco = LocalizaLayout(documento_, nome, campos);
        const QString nomeComando = common::SeparaCampos(nome, 1, kSeparadorItem);
        const ModeloComando *modelo = LocalizaComandoSql(documento_, nomeComando);
        if (!bloco || !modelo)
            throw ErroLayout(QStringLiteral("O laço %1 não tem %2")
                                 .arg(nome, bloco ? QStringLiteral("comando") : QStringLiteral("layout"))
                                 .toStdString());
        // Each loop works on its own copy, so the pointer to the enclosing row, valid only during
        // this call, never stays in the member.
        ValoresComando valores = valores_;
        valores.laco = &envolvente;
        const ComandoMontado comando = modelo->monta(valores, contador_);
        const qint64 restantes = limites_.linhasAninhadas - linhasLidas_;
        // Asks for one row more than allowed, so that passing the limit shows. With 99,990 of
        // 100,000 rows read, 11 are requested: 10 pass, while an 11th brings the count to 100,001
        // and raises the error.
        const Linhas dados = consulta_(comando, restantes + 1);
        linhasLidas_ += qint64(dados.linhas.size());
        if (linhasLidas_ > limites_.linhasAninhadas)
            throw ErroLayout(QStringLiteral("Laços aninhados com mais de %1 linhas")
                                 .arg(limites_.linhasAninhadas)
                                 .toStdString());
        // Prepared after the query, because the column indexes depend on the columns it returned,
        // and once for all of its rows.
        const LinhasPreparadas preparadas = prepara(bloco->linhas, indiceColunas(dados));
        LacoEnvolvente proprio = lacoVazio(*bloco);
        for (std::size_t i = 0; i < dados.linhas.size(); ++i) {
            const QStringList preenchidas = preenche(preparadas, dados, i);
            if (!temLinhaLaco(preenchidas)) {
                out += preenchidas;
                continue;
            }
            DefineValoresLaco(proprio, dados, i);
            // Deeper commands see only this loop's row, not those of loops further out. The nested
            // lines are added before the next row is filled, so each block stays under the row it
            // belongs to.
            out += MontaLoopLayout(preenchidas, proprio, profundidade + 1);
        }
    }
    return out;
}

}  // namespace qxs::engine::layout
