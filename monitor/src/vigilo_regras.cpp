/*
 * Holds the monitor's rules apart from its window and database connection: parsing the configured
 * lists, choosing the clock query, translating status codes and deciding which services have newly
 * stopped. Most are plain functions of their arguments. ListasStatus alone keeps state between
 * passes: verifica compares against it without changing it, and the caller then runs atualiza when
 * asked to.
 */
#include "monitor/vigilo_regras.h"

#include <QFile>
#include <QTextStream>

#include "db/kind.h"
#include "rtl/convert.h"

namespace qxs::monitor {

int intervaloMonitor(qint32 tempoMonitor) {
    // Unsigned arithmetic sends negative values to the upper limit: -1 becomes 4294967295, times
    // 1000 wraps to 4294966296, which is above any int maximum. Zero gives the minimum.
    const quint32 ms = quint32(tempoMonitor) * 1000u;
    if (ms < quint32(kIntervaloMonitorMinimo)) return kIntervaloMonitorMinimo;
    if (ms > quint32(kIntervaloMonitorMaximo)) return kIntervaloMonitorMaximo;
    return int(ms);
}

// "12,7,30" gives "12", "7" and "30": each turn takes the text before the comma and goes on with
// at most 100 characters of what follows.
QStringList divideUsuariosMensagem(const QString &usuariosMensagem) {
    QStringList entradas;
    QString resto = usuariosMensagem.trimmed();
    while (!resto.isEmpty()) {
        const qsizetype virgula = resto.indexOf(QLatin1Char(','));
        if (virgula <= 0) {
            entradas << resto;
            break;
        }
        entradas << resto.left(virgula);
        resto = resto.mid(virgula + 1, 100);
    }
    return entradas;
}

qint32 numeroUsuario(const QString &entrada) {
    return rtl::strToIntDef(entrada, 0);
}

QString leDNsMonitorar(const QString &arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString lista;
    QTextStream leitor(&f);
    while (!leitor.atEnd()) {
        const QString linha = leitor.readLine();
        if (linha.startsWith(QLatin1String("//")) || !linha.contains(QLatin1String("[DNS_A_MONITORAR]"))) continue;
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Overwritten by each matching line, so the last one in the file wins; at most 200
        // characters after the "=" are taken.
        lista = igual < 0 ? QString() : linha.mid(igual + 1, 200);
    }
    return lista;
}

// Empty entries are kept: "10,,20" gives "10", "" and "20", and both textoDNs and aplicaFiltro
// skip the blank one. A blank list gives no entries, which turns the filter off.
QStringList entradasDNs(const QString &lista) {
    if (lista.trimmed().isEmpty()) return {};
    QStringList entradas;
    for (const QString &entrada : lista.split(QLatin1Char(','))) entradas << entrada.trimmed();
    return entradas;
}

QString textoDNs(const QStringList &entradas) {
    QStringList cheias;
    for (const QString &e : entradas)
        if (!e.isEmpty()) cheias << e;
    return cheias.join(QLatin1String(" - "));
}

// Each query returns one row with the server's time. Oracle and Firebird get a one-row system
// table to select from.
QString sqlRelogio(const QString &bancoRemoto) {
    if (bancoRemoto == QLatin1String("ORACLE")) return QStringLiteral("select sysdate from dual");
    if (db::databaseKindFromName(bancoRemoto) == db::DatabaseKind::Firebird)
        return QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE");
    return QStringLiteral("select CURRENT_TIMESTAMP");
}

QString chaveServico(const QString &numeroDn, const QString &servico) {
    return numeroDn + QStringLiteral(" - ") + servico;
}

QString textoAlerta(const QString &chave) {
    return QStringLiteral("Revenda - Serviço [") + chave + QStringLiteral("] parou.");
}

namespace {

struct Rotulo {
    const char *valor;
    const char *texto;
    int imagem;
};

const QList<Rotulo> &rotulos(ColunaImagem coluna) {
    static const QList<Rotulo> status{
        {"A", "Ativo", 0}, {"P", "Parado", 1}, {"D", "Parando", 2}, {"I", "Iniciando", 3}};
    static const QList<Rotulo> versao{
        {"OK", "Versão válida", 0}, {"NOK1", "Programa desatualizado", 1}, {"NOK2", "Banco desatualizado", 3}};
    static const QList<Rotulo> versaoBD{
        {"OK", "Versão válida", 0}, {"NOK1", "TELUNO desatualizado", 1}, {"NOK2", "Integração desatualizada", 3}};
    switch (coluna) {
        case ColunaImagem::Status: return status;
        case ColunaImagem::StatusVersao: return versao;
        default: return versaoBD;
    }
}

// The pointer stays valid after the return because the tables are static. Matching is exact,
// including case.
const Rotulo *rotuloDe(ColunaImagem coluna, const QString &valor) {
    for (const Rotulo &r : rotulos(coluna))
        if (valor == QLatin1String(r.valor)) return &r;
    return nullptr;
}

}  // namespace

QString rotuloImagem(ColunaImagem coluna, const QString &valor) {
    const Rotulo *r = rotuloDe(coluna, valor);
    return r ? QString::fromUtf8(r->texto) : QString();
}

int imagemDoValor(ColunaImagem coluna, const QString &valor) {
    const Rotulo *r = rotuloDe(coluna, valor);
    return r ? r->imagem : -1;
}

std::optional<QSize> tamanhoInicial(const QSize &tela) {
    // A 1024 × 768 screen gives 993 × 691, with fractions dropped; from 1030 pixels on the caller
    // chooses the size.
    if (tela.width() >= 1030) return std::nullopt;
    return QSize(int(tela.width() * 0.97), int(tela.height() * 0.9));
}

void ListasStatus::atualiza(const QList<LinhaStatus> &linhas) {
    ativos_.clear();
    parados_.clear();
    // Everything but "A" counts as stopped, so "D" and "I" are treated like "P".
    for (const LinhaStatus &l : linhas) (l.status == QLatin1String("A") ? ativos_ : parados_).insert(l.chave);
}

// A service known as active that now reads "P" is missing from parados_, so it gives one alert and
// asks for a rebuild; after atualiza it is in parados_ and stays silent, also when it moves to
// "D". A return to "A" only asks for the rebuild, so that its next stop is reported again.
ListasStatus::Verificacao ListasStatus::verifica(const QList<LinhaStatus> &linhas) const {
    Verificacao v;
    for (const LinhaStatus &l : linhas) {
        if (l.status != QLatin1String("A")) {
            if (!parados_.contains(l.chave)) {
                v.alertas << textoAlerta(l.chave);
                v.reconstruir = true;
            }
        } else if (!ativos_.contains(l.chave)) {
            v.reconstruir = true;
        }
    }
    return v;
}

}  // namespace qxs::monitor
