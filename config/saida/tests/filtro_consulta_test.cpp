// The search conditions as text: prefixes escaped and bound, periods as two bound date-times, the log search
// and the identity of a log row per database kind, and the resend table.

#include <gtest/gtest.h>

#include "config/filtro_consulta.h"
#include "config/mnt_log.h"
#include "qstring_printer.h"
#include "servicos_reenvio.h"

namespace qxs::config {
namespace {

// Writes the parameters as NOME=value in the order they were bound, so one string comparison
// checks names, values and order. Timestamps go through toTimestamp() to show their fraction in
// four digits.
QString valores(const QList<client::ParametroSql> &parametros) {
    QStringList textos;
    for (const client::ParametroSql &p : parametros) {
        const QString valor = p.valor.type() == db::Value::Type::Timestamp ? p.valor.toTimestamp().toString()
                                                                           : p.valor.toString();
        textos.append(p.nome + QLatin1Char('=') + valor);
    }
    return textos.join(QStringLiteral("; "));
}

// Percent, underscore and backslash each get a backslash before the closing % is added, so 50%
// becomes 50\%%. The apostrophe stays as typed because the pattern is bound as a value and not
// pasted into the SQL.
TEST(FiltroConsulta, APrefixMatchesTheTypedTextLiterally) {
    const struct {
        const char *texto;
        const char *padrao;
    } casos[] = {{"ab", "ab%"},     {"O'Brien", "O'Brien%"}, {"50%", "50\\%%"},
                 {"A_B", "A\\_B%"}, {"c:\\x", "c:\\\\x%"},   {"%_\\", "\\%\\_\\\\%"}};
    for (const auto &caso : casos)
        EXPECT_EQ(prefixoLike(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.padrao));
}

TEST(FiltroConsulta, TheLogSearchBindsEveryTypedValue) {
    FiltroLog filtro;
    // section() returns what follows the first " where " and an empty text when there is none, so
    // this proves that an empty filter adds no condition at all.
    EXPECT_EQ(consultaLog(filtro).comando.section(" where ", 1), "");
    EXPECT_TRUE(consultaLog(filtro).parametros.isEmpty());
    EXPECT_TRUE(consultaLog(filtro).comando.endsWith(" order by ILO.DATA_HORA desc"));

    filtro.servico = "Order'; --";
    // Both ends are the same day. The upper bound becomes 2024-03-02 00:00:00, the start of the
    // following day, and since between includes its ends, a row at exactly that midnight also
    // matches.
    filtro.dataInicial = QDate(2024, 3, 1);
    filtro.dataFinal = QDate(2024, 3, 1);
    filtro.status = "L";
    filtro.idDms = "9%";
    filtro.idRegistro = "R_1";
    filtro.somenteErro = true;
    const client::ComandoSql consulta = consultaLog(filtro);
    EXPECT_EQ(
        consulta.comando.section(" where ", 1),
        "ILO.ID_SERVICO like :SERVICO escape '\\' and ILO.DATA_HORA between :DATA_INICIAL and :DATA_FINAL "
        "and ILO.STATUS = :STATUS and ILO.ID_DMS like :ID_DMS escape '\\' "
        "and ILO.COMPLEMENTO like :COMPLEMENTO escape '\\' and COM.STATUS = 'E' order by ILO.DATA_HORA desc");
    EXPECT_EQ(
        valores(consulta.parametros),
        "SERVICO=Order'; --%; DATA_INICIAL=2024-03-01 00:00:00.0000; DATA_FINAL=2024-03-02 00:00:00.0000; "
        "STATUS=L; ID_DMS=9\\%%; COMPLEMENTO=R\\_1%");

    // One date alone is no period.
    FiltroLog soInicio;
    soInicio.dataInicial = QDate(2024, 3, 1);
    EXPECT_TRUE(consultaLog(soInicio).parametros.isEmpty());
}

TEST(FiltroConsulta, ThePeriodsEndWhereTheirViewsSay) {
    CondicoesConsulta agenda;
    // The last argument is the part of the final day to include: 0.9999 of 86400 seconds is
    // 86391.36 seconds, which gives 23:59:51.3600. The log search instead runs up to the next
    // midnight.
    agenda.entre("DATAHORA", QDate(2024, 3, 1), QDate(2024, 3, 1), 0.9999);
    EXPECT_EQ(valores(agenda.parametros()),
              "DATA_INICIAL=2024-03-01 00:00:00.0000; DATA_FINAL=2024-03-01 23:59:51.3600");
}

TEST(FiltroConsulta, ALogRowIsFoundAgainByItsThreeValuesPerKind) {
    // The last argument counts ten-thousandths of a second, so 1230 is shown as .1230 after the
    // second.
    const db::Timestamp lido{QDate(2024, 3, 1), db::TimeOfDay::fromHms(10, 0, 5, 1230)};
    const IdentidadeLog linha{db::Value(lido), "OrderService -> SubscriptionData", "R1"};

    const client::ComandoSql firebird = condicaoIdentidade(linha, "INTERBASE");
    EXPECT_EQ(firebird.comando,
              " where ILO.DATA_HORA = :DATA_HORA and ILO.ID_SERVICO = :ID_SERVICO and ILO.ID_REGISTRO = "
              ":ID_REGISTRO");
    EXPECT_EQ(
        valores(firebird.parametros),
        "DATA_HORA=2024-03-01 10:00:05.1230; ID_SERVICO=OrderService -> SubscriptionData; ID_REGISTRO=R1");
    EXPECT_EQ(condicaoIdentidade(linha, "ORACLE").comando, firebird.comando);

    // Here the condition strips the milliseconds from the column, so the bound value must lose its
    // own too: 10:00:05.1230 is sent as 10:00:05.0000. With the fraction left in, the two sides
    // would not be equal.
    const client::ComandoSql sqlServer = condicaoIdentidade(linha, "SQLSERVER");
    EXPECT_EQ(sqlServer.comando,
              " where dateadd(ms, - DATEPART(ms, ILO.DATA_HORA), ILO.DATA_HORA) = :DATA_HORA and "
              "ILO.ID_SERVICO = :ID_SERVICO and ILO.ID_REGISTRO = :ID_REGISTRO");
    EXPECT_EQ(valores(sqlServer.parametros).section("; ", 0, 0), "DATA_HORA=2024-03-01 10:00:05.0000");

    // A null record id needs "is null", because an equals comparison with null matches no row in
    // SQL. That condition takes no parameter, which leaves two bound values instead of three.
    const client::ComandoSql semRegistro = condicaoIdentidade({db::Value(lido), "S", QString()}, "INTERBASE");
    EXPECT_TRUE(semRegistro.comando.endsWith(" and ILO.ID_REGISTRO is null"));
    EXPECT_EQ(semRegistro.parametros.size(), 2);
}

TEST(FiltroConsulta, TheResendTableCoversTheSixOutboundServicesOnly) {
    for (const auto &caso : testing::kServicosReenvio) {
        const auto destino = destinoReenvio(QString::fromUtf8(caso.servico));
        // ASSERT rather than EXPECT, since destino is dereferenced right after and must hold a
        // value.
        ASSERT_TRUE(destino) << caso.servico;
        EXPECT_EQ(destino->tabela, caso.tabela);
        EXPECT_EQ(destino->flag, caso.flag);
    }
    // The lookup wants the exact full name: the lower-case spelling and the bare "OrderService"
    // both find nothing, as does an empty name.
    for (const char *outro : {"orderservice -> subscriptiondata", "PDSDocImport", "", "OrderService"})
        EXPECT_FALSE(destinoReenvio(QString::fromUtf8(outro))) << outro;
}

}  // namespace
}  // namespace qxs::config
