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
        if (!indice.contains(nome)) indice.insert(nome, i);
    }
    return indice;
}

QString valorNoLayout(const Celula &celula) {
    const QString valor = celula.valor.isNull() ? QString() : common::LimpaValorLayout(rtl::trim(celula.texto));
    return common::GuardaValorLayout(valor.isEmpty() ? kErroBranco : valor);
}

QStringList preenche(const QStringList &linhas, const Linhas &dados, const QHash<QString, int> &indice,
                     std::size_t linha) {
    QStringList out;
    out.reserve(linhas.size());
    const std::vector<Celula> &celulas = dados.linhas.at(linha);
    for (const QString &original : linhas) {
        QString texto;
        qsizetype feito = 0;
        for (;;) {
            const qsizetype ini = original.indexOf(kOuIni, feito, Qt::CaseInsensitive);
            if (ini < 0) break;
            const qsizetype fim = original.indexOf(kOuFim, ini + kOuIni.size(), Qt::CaseInsensitive);
            if (fim < 0) break;
            const QString nome = original.mid(ini + kOuIni.size(), fim - ini - kOuIni.size());
            const auto coluna = indice.find(rtl::upperAscii(nome));
            if (coluna == indice.end()) {
                texto += original.mid(feito, ini + kOuIni.size() - feito);
                feito = ini + kOuIni.size();
                continue;
            }
            texto += original.mid(feito, ini - feito) + valorNoLayout(celulas.at(std::size_t(*coluna)));
            feito = fim + kOuFim.size();
        }
        out << texto + original.mid(feito);
    }
    return out;
}

bool temLinhaLaco(const QStringList &linhas) {
    for (const QString &l : linhas)
        if (l.startsWith(kLoop)) return true;
    return false;
}

LacoEnvolvente lacoVazio(const BlocoLayout &bloco) {
    LacoEnvolvente laco{bloco.nome, {}};
    for (const QString &coluna : bloco.colunas) laco.valores.append({coluna, db::Value(), QString()});
    return laco;
}

}  // namespace

QStringList PreencheCamposLayout(const QStringList &linhas, const Linhas &dados, std::size_t linha) {
    return preenche(linhas, dados, indiceColunas(dados), linha);
}

void DefineValoresLaco(LacoEnvolvente &laco, const Linhas &dados, std::size_t linha) {
    const QHash<QString, int> indice = indiceColunas(dados);
    for (ValorLaco &v : laco.valores) {
        const auto coluna = indice.find(rtl::upperAscii(v.nome));
        if (coluna == indice.end()) continue;
        const Celula &celula = dados.linhas.at(linha).at(std::size_t(*coluna));
        v.valor = celula.valor;
        v.texto = celula.texto;
    }
}

PreenchimentoLayout::PreenchimentoLayout(const DocumentoServico &documento, ValoresComando valores,
                                         ExecutaConsulta consulta, LimitesLayout limites)
    : documento_(documento), valores_(std::move(valores)), consulta_(std::move(consulta)), limites_(limites) {}

QStringList PreenchimentoLayout::MontaResultadoLayout(const Linhas &principais) {
    const QHash<QString, int> indice = indiceColunas(principais);
    QStringList texto = principais.linhas.empty() ? documento_.principal.linhas
                                                  : preenche(documento_.principal.linhas, principais, indice, 0);
    const BlocoLayout *principal = LocalizaLayout(documento_, kLoopPrincipal);
    if (!principal)
        throw ErroLayout(QStringLiteral("O layout de saída não tem o laço %1").arg(kLoopPrincipal).toStdString());
    LacoEnvolvente laco = lacoVazio(*principal);
    QStringList repetidas;
    const std::size_t quantas = std::min(principais.linhas.size(), std::size_t(limites_.linhasPrincipais));
    for (std::size_t linha = 0; linha < quantas; ++linha) {
        const QStringList preenchidas = preenche(principal->linhas, principais, indice, linha);
        if (!temLinhaLaco(preenchidas)) {
            repetidas += preenchidas;
            continue;
        }
        DefineValoresLaco(laco, principais, linha);
        repetidas += MontaLoopLayout(preenchidas, laco, 1);
    }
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
        if (profundidade >= limites_.profundidade)
            throw ErroLayout(QStringLiteral("Laços aninhados além de %1 níveis").arg(limites_.profundidade)
                                 .toStdString());
        const QString resto = linha.mid(kLoop.size());
        const QString nome = common::SeparaCampos(resto, 1, kSeparadorCampo);
        const QString campos = common::SeparaCampos(resto, 2, kSeparadorCampo);
        const BlocoLayout *bloco = LocalizaLayout(documento_, nome, campos);
        const QString nomeComando = common::SeparaCampos(nome, 1, kSeparadorItem);
        const ModeloComando *modelo = LocalizaComandoSql(documento_, nomeComando);
        if (!bloco || !modelo)
            throw ErroLayout(QStringLiteral("O laço %1 não tem %2").arg(nome, bloco ? QStringLiteral("comando")
                                                                                     : QStringLiteral("layout"))
                                 .toStdString());
        ValoresComando valores = valores_;
        valores.laco = &envolvente;
        const ComandoMontado comando = modelo->monta(valores, contador_);
        const qint64 restantes = limites_.linhasAninhadas - linhasLidas_;
        const Linhas dados = consulta_(comando, restantes + 1);
        linhasLidas_ += qint64(dados.linhas.size());
        if (linhasLidas_ > limites_.linhasAninhadas)
            throw ErroLayout(QStringLiteral("Laços aninhados com mais de %1 linhas").arg(limites_.linhasAninhadas)
                                 .toStdString());
        const QHash<QString, int> indice = indiceColunas(dados);
        LacoEnvolvente proprio = lacoVazio(*bloco);
        for (std::size_t i = 0; i < dados.linhas.size(); ++i) {
            const QStringList preenchidas = preenche(bloco->linhas, dados, indice, i);
            if (!temLinhaLaco(preenchidas)) {
                out += preenchidas;
                continue;
            }
            DefineValoresLaco(proprio, dados, i);
            out += MontaLoopLayout(preenchidas, proprio, profundidade + 1);
        }
    }
    return out;
}

}  // namespace qxs::engine::layout
