/*
 * Trims QXS_LOG in two steps that share one routine: old rows are deleted, then the XML columns of
 * older remaining rows are set to null. Each step counts before it changes anything and narrows
 * its range until the count fits the limit. A database failure inside a step surfaces as an
 * exception, while a failed connection returns false.
 */
#include "server/log_purge.h"

#include <QStringList>
#include <stdexcept>

#include "dataset/packet.h"
#include "engine/server_sql.h"
#include "server/catalogue.h"

namespace qxs::server {

namespace {

QString listaProtegidos() {
    QStringList nomes;
    for (const char *nome : kServicosProtegidos) nomes << u'\'' + QString::fromLatin1(nome) + u'\'';
    return nomes.join(QStringLiteral(", "));
}

qint64 conta(TdmConexaoMestrio &instancia, const QString &condicao) {
    dataset::Provider *consulta = instancia.provedor(kDspConsulta);
    const dataset::Packet pacote = dataset::decodePacket(consulta->openPacket(
        QStringLiteral("SELECT COUNT(*) AS REGISTROS FROM QXS_LOG WHERE ") + condicao, {}));
    for (qsizetype i = 0; i < pacote.fields.size(); ++i) {
        if (pacote.fields[i].name.compare(QLatin1String("REGISTROS"), Qt::CaseInsensitive) == 0)
            return pacote.rows.empty() ? 0 : pacote.rows.front()[std::size_t(i)].toInt();
    }
    // Failing here keeps a missing column from passing for a count of zero, which would silently
    // skip the step.
    throw std::runtime_error("A contagem não trouxe a coluna REGISTROS.");
}

// One step: the cut-off moves back until the count fits (it falls to 0 once the cut-off passes the oldest
// row), then the change runs on what the condition holds.
void passo(TdmConexaoMestrio &instancia, const TemposServidor &tempos, rtl::DateTime corte,
           QString (*condicao)(rtl::DateTime, const QString &), const QString &alteracao) {
    const QString banco = instancia.RetornaBanco();
    qint64 registros = conta(instancia, condicao(corte, banco));
    // With a limit of 1000 and recuoDias of 1, counts of 2500, 1400 and 900 move the cut-off back
    // two days; newer rows wait for a later run. recuoDias must be positive for this to end.
    while (registros > tempos.limiteRegistros) {
        corte -= tempos.recuoDias;
        registros = conta(instancia, condicao(corte, banco));
    }
    if (registros > 0 && !instancia.ExecutaDireto(alteracao + condicao(corte, banco)))
        throw std::runtime_error(instancia.GetMensagemErro().toStdString());
}

}  // namespace

QString condicaoRegistrosAntigos(rtl::DateTime corte, const QString &banco) {
    // NOT IN is never true for a null ID_SERVICO, so without the IS NULL test those rows would
    // never be deleted.
    return QStringLiteral("DATA_HORA < %1 AND (ID_SERVICO IS NULL OR ID_SERVICO NOT IN (%2))")
        .arg(engine::dataPSql(corte, banco), listaProtegidos());
}

QString condicaoDocumentosAntigos(rtl::DateTime corte, const QString &banco) {
    // Rows already cleared no longer match, so they do not use up the limit on later runs.
    return QStringLiteral("DATA_HORA < %1 AND (XML_ENVIADO IS NOT NULL OR XML_RECEBIDO IS NOT NULL)")
        .arg(engine::dataPSql(corte, banco));
}

bool ExpurgaLog(TdmConexaoMestrio &instancia, const TemposServidor &tempos, rtl::DateTime agora) {
    if (!instancia.ConectaBanco(true)) return false;
    // Created only after the connection succeeded; its destructor closes it even when a step
    // throws.
    struct Fecha {
        TdmConexaoMestrio &instancia;
        ~Fecha() { instancia.SQLConnection()->fecha(); }
    } fecha{instancia};
    passo(instancia, tempos, agora - tempos.diasRegistros, condicaoRegistrosAntigos,
          QStringLiteral("DELETE FROM QXS_LOG WHERE "));
    passo(instancia, tempos, agora - tempos.diasDocumentos, condicaoDocumentosAntigos,
          QStringLiteral("UPDATE QXS_LOG SET XML_ENVIADO = NULL, XML_RECEBIDO = NULL WHERE "));
    return true;
}

}  // namespace qxs::server
