/*
 * Parses the supervisor's configuration lines into a table of servers keyed by port, plus a few
 * single settings. Each line is judged by the tag it contains and the text after its first equals
 * sign; a last pass over the table applies the ZK setting.
 */
#include "supervision/probador_configuracao.h"

#include <stdexcept>

#include "rtl/convert.h"
#include "rtl/text.h"

namespace qxs::supervision {

namespace {

QString valorDaLinha(const QString &linha) {
    const qsizetype igual = linha.indexOf(u'=');
    return igual < 0 ? QString() : linha.mid(igual + 1);
}

}  // namespace

QString NomeImagem(const QString &nome) {
    // " vendas " becomes VENDASSERVERAPP.EXE; the three names below have images that don't follow
    // this rule.
    const QString n = rtl::upperAscii(rtl::trim(nome));
    if (n == QLatin1String("VORTELINK")) return QStringLiteral("PONTELAR.EXE");
    if (n == QLatin1String("SEXTANFISCAL")) return QStringLiteral("FISCALSERVERAPP.EXE");
    if (n == QLatin1String("RELATORIOSSEXTAN")) return QStringLiteral("RELATORIOSSERVERAPP.EXE");
    return n + QStringLiteral("SERVERAPP.EXE");
}

ConfiguracaoProbador LeConfiguracaoProbador(const QStringList &linhas) {
    ConfiguracaoProbador c;
    for (const QString &linha : linhas) {
        if (rtl::trim(linha).startsWith(QLatin1String("//"))) continue;
        const QString valor = valorDaLinha(linha);
        // The closing bracket keeps [PORTA_VERIFICADOR] from matching. "[PORTA]=VORTELINK:9001"
        // stores PONTELAR.EXE under 9001.
        if (linha.contains(QLatin1String("[PORTA]"))) {
            const qsizetype doisPontos = valor.indexOf(u':');
            LinhaServidor servidor;
            servidor.SERVIDOR = NomeImagem(valor.left(std::max<qsizetype>(doisPontos, 0)));
            servidor.PORTA = rtl::strToInt(rtl::trim(doisPontos < 0 ? QString() : valor.mid(doisPontos + 1)));
            // A port can belong to one server only; a repeat ends the whole read.
            if (!c.servidores.emplace(servidor.PORTA, servidor).second) throw std::runtime_error("Key violation.");
        }
        if (linha.contains(QLatin1String("[PORTA_VERIFICADOR]"))) c.portaVerificador = rtl::strToInt(valor);
        if (linha.contains(QLatin1String("[INTEGRACAO_ZK]"))) c.integracaoZK = rtl::trim(valor);
        if (linha.contains(QLatin1String("[DIRATUALIZACAO]"))) c.dirAtualizacao = valor.left(100);
    }
    // Done after the loop because the setting may stand below the server lines.
    if (c.integracaoZK == QLatin1String("S")) {
        for (auto &[porta, servidor] : c.servidores)
            if (servidor.SERVIDOR == QLatin1String("PONTELAR.EXE")) servidor.SERVIDOR = QStringLiteral("MESTRIO.EXE");
    }
    return c;
}

}  // namespace qxs::supervision
