/*
 * Builds the status monitor data set: the rows of QXS_MONITOR plus one for the server itself, each
 * with two version verdicts added. The provider's open runs the text from sqlStatusMonitor, passes
 * the leading columns on as read and turns the two trailing expected versions into STATUS_VERSAO
 * and STATUS_VERSAOBD. Both verdicts rest on comparaVersoes, which compares dotted versions part
 * by part. The column order in the SQL and the indexes used in open must change together.
 */
#include "server/status_monitor.h"

#include "dataset/packet.h"

namespace qxs::server {

namespace {

// Accepts 0 to 9 only, not the digits of other scripts that QChar::isDigit takes, because
// comparaPartes orders numbers by length and character code.
bool soDigitos(const QString &parte) {
    if (parte.isEmpty()) return false;
    for (const QChar c : parte)
        if (c < u'0' || c > u'9') return false;
    return true;
}

int sinal(int valor) {
    return (valor > 0) - (valor < 0);
}

// Compares one part and gives -1, 0 or 1. Parts made of digits are ordered as numbers without
// converting them, so a long one cannot overflow: leading zeros go, the longer text wins, and
// equal lengths compare as text. 010 against 9 becomes 10 against 9 and gives 1. If either part
// holds another character, both compare as plain text with their leading zeros.
int comparaPartes(QString a, QString b) {
    if (a.isEmpty()) a = QStringLiteral("0");
    if (b.isEmpty()) b = QStringLiteral("0");
    if (soDigitos(a) && soDigitos(b)) {
        while (a.size() > 1 && a.front() == u'0') a.remove(0, 1);
        while (b.size() > 1 && b.front() == u'0') b.remove(0, 1);
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    }
    return sinal(a.compare(b));
}

// Doubles inner quotes, so D'Or becomes 'D''Or' and the text cannot end the SQL literal early.
QString literal(const QString &texto) {
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// An empty version is no version, as on Oracle, where an empty text is NULL.
std::optional<QString> textoOuNada(const db::Value &valor) {
    if (valor.isNull() || valor.toString().trimmed().isEmpty()) return std::nullopt;
    return valor.toString();
}

dataset::FieldDef campoVeredicto(const QString &nome) {
    dataset::FieldDef campo;
    campo.name = nome;
    campo.type = dataset::FieldType::String;
    // Room for NOK1 and NOK2, the longest verdicts.
    campo.size = 4;
    return campo;
}

// Columns 0 to 10 go into the packet; 11 and 12, the expected versions, only feed the verdicts.
constexpr int kColunasDoBanco = 11;  // NUMERO_DN … VERSAO

class ProvedorStatusMonitor : public dataset::Provider {
public:
    ProvedorStatusMonitor(dataset::ProviderOptions opcoes, std::function<QString()> bancoDados,
                          QString versaoServidor)
        : Provider(std::move(opcoes)),
          bancoDados_(std::move(bancoDados)),
          versao_(std::move(versaoServidor)) {}

    QCborValue open(const rpc::OpenRequest &, const rpc::CallContext &) override {
        const QString banco = bancoDados_();
        db::Connection &conexao = options().connection();
        QStringList versoesBanco;
        for (const auto &linha : conexao.query(QStringLiteral("select VERSAO from GER_DBVERSAO")).rows)
            if (const auto versao = textoOuNada(linha.front())) versoesBanco << *versao;
        // Has no value when GER_DBVERSAO yields no usable version, and veredictoVersaoBD then
        // answers OK.
        const std::optional<QString> versaoBanco = maiorVersao(versoesBanco);

        db::Rows linhas = conexao.open(sqlStatusMonitor(banco, versao_));
        dataset::FieldDefs campos;
        for (int i = 0; i < kColunasDoBanco; ++i)
            campos.append(dataset::fieldFromColumn(linhas.columns()[i]));
        campos.append(campoVeredicto(QStringLiteral("STATUS_VERSAO")));
        campos.append(campoVeredicto(QStringLiteral("STATUS_VERSAOBD")));
        dataset::PacketWriter pacote(dataset::applyRules(std::move(campos), options().rules));
        while (linhas.next()) {
            const std::vector<db::Value> &linha = linhas.row();
            dataset::Cells celulas(linha.begin(), linha.begin() + kColunasDoBanco);
            celulas.emplace_back(veredictoVersao(textoOuNada(linha[11]), linha[10].toString()));
            celulas.emplace_back(veredictoVersaoBD(textoOuNada(linha[12]), versaoBanco, banco));
            pacote.addRow(celulas);
        }
        return pacote.finish();
    }

private:
    std::function<QString()> bancoDados_;
    QString versao_;
};

}  // namespace

// A part that one side lacks counts as 0, so 1.2 equals 1.2.0; 1.10 is above 1.9 because 10 is
// above 9. An empty text splits into one empty part and so equals 0.0.0.0.
int comparaVersoes(const QString &a, const QString &b) {
    const QStringList partesA = a.trimmed().split(u'.');
    const QStringList partesB = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < std::max(partesA.size(), partesB.size()); ++i) {
        const int c = comparaPartes(i < partesA.size() ? partesA[i].trimmed() : QString(),
                                    i < partesB.size() ? partesB[i].trimmed() : QString());
        if (c != 0) return c;
    }
    return 0;
}

// Only a strictly greater version replaces the one held, so 1.2 followed by 1.2.0 gives 1.2. An
// empty list gives no value.
std::optional<QString> maiorVersao(const QStringList &versoes) {
    std::optional<QString> maior;
    for (const QString &v : versoes)
        if (!maior || comparaVersoes(v, *maior) > 0) maior = v;
    return maior;
}

QString veredictoVersao(const std::optional<QString> &esperada, const QString &informada) {
    if (!esperada) return QStringLiteral("OK");
    const int c = comparaVersoes(*esperada, informada);
    return c > 0 ? QStringLiteral("NOK1") : c < 0 ? QStringLiteral("NOK2") : QStringLiteral("OK");
}

// Only Oracle tells the two directions apart. With expected 5 and a database at 6, Oracle gives
// NOK2 and the other kinds OK, since for them just a database behind the expected version counts.
QString veredictoVersaoBD(const std::optional<QString> &esperada, const std::optional<QString> &doBanco,
                          const QString &bancoDados) {
    if (!esperada || !doBanco) return QStringLiteral("OK");
    const int c = comparaVersoes(*esperada, *doBanco);
    if (bancoDados == QLatin1String("ORACLE"))
        return c > 0 ? QStringLiteral("NOK1") : c < 0 ? QStringLiteral("NOK2") : QStringLiteral("OK");
    return c > 0 ? QStringLiteral("NOK") : QStringLiteral("OK");
}

QString sqlStatusMonitor(const QString &bancoDados, const QString &versaoServidor) {
    const bool oracle = bancoDados == QLatin1String("ORACLE");
    const QString agora = oracle ? QStringLiteral("SYSDATE") : QStringLiteral("CURRENT_TIMESTAMP");
    // The time since the heartbeat in days: Oracle on DATE values (whole seconds); SQL Server's difference
    // of date-times read as a number of days.
    const QString diferenca = oracle ? QStringLiteral("(SYSDATE - CAST(MO.DTR_STATUS AS DATE))")
                              : bancoDados == QLatin1String("SQLSERVER")
                                  ? QStringLiteral("CAST(CURRENT_TIMESTAMP - MO.DTR_STATUS AS FLOAT)")
                                  : QStringLiteral("(CURRENT_TIMESTAMP - MO.DTR_STATUS)");
    // A service outside this list gives NULL, which matches no PROGRAMA; its expected versions are
    // then NULL and both verdicts OK.
    const QString programa = QStringLiteral(
        "CASE MO.SERVICO WHEN 'Integracao qxs_comando' THEN 'Envidor' WHEN 'Monitor qxs_comando' THEN "
        "'Escutor' "
        "WHEN 'Collectors Ouvex' THEN 'Colektra' END");
    // The difference is written out twice because a select list cannot use its own alias. A null
    // DTR_STATUS makes the comparison unknown, so STATUS_CALC keeps MO.STATUS. The second branch
    // yields the same values for each ZKB_PARAMETRO row, and UNION, unlike UNION ALL, folds them
    // into one; with that table empty there is no server row. The single arg call fills all places
    // in one pass, so a percent sign in the server version is not taken for a place.
    return QStringLiteral(
               "SELECT MO.NUMERO_DN, MO.SERVICO, MO.DESCRICAO, MO.DTR_STATUS, MO.STATUS, MO.OPERACAO, "
               "RE.NOME_FANTASIA, RE.RAZAO_SOCIAL, %1 AS DIFERENCA, "
               "CASE WHEN %1 > %2 THEN 'P' ELSE MO.STATUS END AS STATUS_CALC, "
               "COALESCE(MO.VERSAO, '0.0.0.0') AS VERSAO, "
               "(SELECT VE.VERSAO FROM QXS_VERSAO VE WHERE VE.PROGRAMA = %3) AS VERSAO_ESPERADA, "
               "(SELECT VE.VERSAOBD FROM QXS_VERSAO VE WHERE VE.PROGRAMA = %3) AS VERSAOBD_ESPERADA "
               "FROM QXS_MONITOR MO "
               "LEFT JOIN ZKB_PARAMETRO PA ON PA.NUMERO_DN = MO.NUMERO_DN "
               "LEFT JOIN GER_REVENDA RE ON RE.EMPRESA = PA.EMPRESA AND RE.REVENDA = PA.REVENDA "
               "UNION "
               "SELECT '00000', 'Servidor', 'Servidor de Integração (Mestrio/Pontelar)', %4, 'A', NULL, "
               "'SERVIDOR', 'SERVIDOR', 0, 'A', %5, "
               "(SELECT VE.VERSAO FROM QXS_VERSAO VE WHERE VE.PROGRAMA = 'Mestrio'), "
               "(SELECT VE.VERSAOBD FROM QXS_VERSAO VE WHERE VE.PROGRAMA = 'Mestrio') "
               "FROM ZKB_PARAMETRO PA "
               "LEFT JOIN GER_REVENDA RE ON RE.EMPRESA = PA.EMPRESA AND RE.REVENDA = PA.REVENDA")
        .arg(diferenca, QLatin1String(kLimiteParadoDias), programa, agora, literal(versaoServidor));
}

std::unique_ptr<dataset::Provider> criaProvedorStatusMonitor(std::function<db::Connection &()> conexao,
                                                             std::function<QString()> bancoDados,
                                                             QString versaoServidor) {
    dataset::ProviderOptions opcoes;
    opcoes.connection = std::move(conexao);
    opcoes.tableName = [] { return QStringLiteral("QXS_MONITOR"); };
    opcoes.rules.keyColumns = {QStringLiteral("NUMERO_DN"), QStringLiteral("SERVICO")};
    // These come from the GER_REVENDA join or are calculated, and are not columns of QXS_MONITOR.
    opcoes.rules.displayColumns = {QStringLiteral("NOME_FANTASIA"), QStringLiteral("RAZAO_SOCIAL"),
                                   QStringLiteral("STATUS_CALC")};
    opcoes.rules.mode = dataset::UpdateMode::WhereKeyOnly;
    return std::make_unique<ProvedorStatusMonitor>(std::move(opcoes), std::move(bancoDados),
                                                   std::move(versaoServidor));
}

}  // namespace qxs::server
