// Vigilo's rules: the refresh interval, the message users, the dealer list, the clock's statement, the grid's
// labels, the start-up size and the alert lists over a sequence of snapshots.
#include <gtest/gtest.h>

#include "testsupport/qt_printers.h"

#include "monitor/vigilo_regras.h"
#include "testsupport/temp_dir.h"

namespace qxs::monitor {
namespace {

// Runs the monitor's rule functions over tables of inputs and expected results, without a window
// or a server. Most tests loop over an array of cases and pass the case's input as the failure
// message, so a failing row can be identified. The dealer list test also writes real files into a
// temporary folder. The alert test is the one where order matters: its steps share one status list
// object, so each result depends on the steps before it.
TEST(VigiloRegras, RefreshInterval) {
    const struct {
        qint32 tempo;
        int ms;
    } casos[] = {{1, 3000},   {3, 3000},   {15, 15000}, {90, 90000}, {91, 90000},
                 {120, 90000}, {0, 3000},  {-1, 90000}, {4294968, 3000}};  // 4294968 × 1000 wraps to 704
    // The seconds become milliseconds held between 3000 and 90000. -1 expects the upper bound, as
    // a product taken as unsigned gives, and the wrapped 704 is raised to 3000.
    for (const auto &c : casos) EXPECT_EQ(intervaloMonitor(c.tempo), c.ms) << c.tempo;
}

// Splitting and number reading are checked apart, because blanks survive the split: " 7" still
// reads as 7, but "5 " reads as 0. Blanks around the whole text are dropped, a comma in first
// place does not split, and a trailing comma adds no entry.
TEST(VigiloRegras, MessageUsers) {
    const struct {
        const char *texto;
        QStringList entradas;
        QList<qint32> numeros;
    } casos[] = {
        {"5,7", {"5", "7"}, {5, 7}},
        {"5, 7", {"5", " 7"}, {5, 7}},
        {"5 ,7", {"5 ", "7"}, {0, 7}},
        {",5", {",5"}, {0}},
        {"abc", {"abc"}, {0}},
        {"  12  ", {"12"}, {12}},
        {"", {}, {}},
        {"5,", {"5"}, {5}},
    };
    for (const auto &c : casos) {
        const QStringList entradas = divideUsuariosMensagem(c.texto);
        EXPECT_EQ(entradas, c.entradas) << c.texto;
        QList<qint32> numeros;
        for (const QString &e : entradas) numeros << numeroUsuario(e);
        EXPECT_EQ(numeros, c.numeros) << c.texto;
    }
    // Only 100 characters after a comma go on.
    const QStringList longa = divideUsuariosMensagem("1," + QString(98, '2') + ",3,4");
    // The 98 digits, the comma and the "3" fill the 100 characters, so ",4" is lost.
    EXPECT_EQ(longa, (QStringList{"1", QString(98, '2'), "3"}));
}

// The last uncommented line with the key wins, the key may stand inside a line, and the value
// starts after the first "=", so "y=1=2" gives "1=2". Entries are trimmed and keep their empty
// places; the display text leaves those out.
TEST(VigiloRegras, DealerList) {
    const qxs::testing::TempDir pasta;
    const struct {
        const char *ini;
        const char *lista;
        QStringList entradas;
        const char *edtDNS;
    } casos[] = {
        {"[DNS_A_MONITORAR]=12345, 23456\r\n", "12345, 23456", {"12345", "23456"}, "12345 - 23456"},
        {"//[DNS_A_MONITORAR]=11111\n[DNS_A_MONITORAR]=22222\n", "22222", {"22222"}, "22222"},
        {"[DNS_A_MONITORAR]=11111\n[DNS_A_MONITORAR]=22222,,33333\n", "22222,,33333", {"22222", "", "33333"},
         "22222 - 33333"},
        {"[OUTRA]=1\n", "", {}, ""},
        {"x [DNS_A_MONITORAR] y=1=2\n", "1=2", {"1=2"}, "1=2"},
    };
    for (const auto &c : casos) {
        // Each case reads its own content under the same file name, so nothing may be remembered
        // from an earlier read.
        const QString arquivo = pasta.write("Vigilo.ini", c.ini);
        const QString lista = leDNsMonitorar(arquivo);
        EXPECT_EQ(lista, c.lista) << c.ini;
        EXPECT_EQ(entradasDNs(lista), c.entradas) << c.ini;
        EXPECT_EQ(textoDNs(entradasDNs(lista)), c.edtDNS) << c.ini;
    }
    EXPECT_EQ(leDNsMonitorar(pasta.file("nao-existe.ini")), "");
    // A value of 250 digits is cut to 200 characters.
    EXPECT_EQ(leDNsMonitorar(pasta.write("longo.ini", "[DNS_A_MONITORAR]=" + QByteArray(250, '1'))).size(), 200);
}

TEST(VigiloRegras, ClockStatementByKind) {
    const struct {
        const char *banco;
        const char *sql;
    } casos[] = {
        {"ORACLE", "select sysdate from dual"},
        {"INTERBASE", "select CURRENT_TIMESTAMP from RDB$DATABASE"},
        {"FIREBIRD", "select CURRENT_TIMESTAMP from RDB$DATABASE"},
        {"IB", "select CURRENT_TIMESTAMP from RDB$DATABASE"},
        {"F", "select CURRENT_TIMESTAMP from RDB$DATABASE"},
        {"SQLSERVER", "select CURRENT_TIMESTAMP"},
        {"", "select CURRENT_TIMESTAMP"},
    };
    // The short names IB and F must select the same statement as INTERBASE and FIREBIRD.
    for (const auto &c : casos) EXPECT_EQ(sqlRelogio(c.banco), c.sql) << c.banco;
}

TEST(VigiloRegras, ImageLabels) {
    const struct {
        ColunaImagem coluna;
        const char *valor;
        const char *rotulo;
        int imagem;
    } casos[] = {
        {ColunaImagem::Status, "A", "Ativo", 0},
        {ColunaImagem::Status, "P", "Parado", 1},
        {ColunaImagem::Status, "D", "Parando", 2},
        {ColunaImagem::Status, "I", "Iniciando", 3},
        {ColunaImagem::Status, "X", "", -1},
        {ColunaImagem::StatusVersao, "OK", "Versão válida", 0},
        {ColunaImagem::StatusVersao, "NOK1", "Programa desatualizado", 1},
        {ColunaImagem::StatusVersao, "NOK2", "Banco desatualizado", 3},
        {ColunaImagem::StatusVersao, "NOK", "", -1},
        {ColunaImagem::StatusVersaoBD, "OK", "Versão válida", 0},
        {ColunaImagem::StatusVersaoBD, "NOK1", "TELUNO desatualizado", 1},
        {ColunaImagem::StatusVersaoBD, "NOK2", "Integração desatualizada", 3},
        {ColunaImagem::StatusVersaoBD, "NOK", "", -1},
    };
    // Label and image must agree on what is unknown: an empty label goes with image -1. A bare
    // "NOK" counts as unknown, so matching by prefix would fail here.
    for (const auto &c : casos) {
        EXPECT_EQ(rotuloImagem(c.coluna, c.valor), QString::fromUtf8(c.rotulo)) << c.valor;
        EXPECT_EQ(imagemDoValor(c.coluna, c.valor), c.imagem) << c.valor;
    }
}

TEST(VigiloRegras, StartUpSize) {
    // Width is 97% and height 90% of the screen, fractions dropped: 1024 × 0.97 = 993.28 gives
    // 993, and 768 × 0.9 = 691.2 gives 691. From a width of 1030 no size is given.
    EXPECT_EQ(tamanhoInicial({1024, 768}), QSize(993, 691));
    EXPECT_EQ(tamanhoInicial({800, 600}), QSize(776, 540));
    EXPECT_EQ(tamanhoInicial({1029, 700}), QSize(998, 630));
    EXPECT_EQ(tamanhoInicial({1030, 768}), std::nullopt);
    EXPECT_EQ(tamanhoInicial({1920, 1080}), std::nullopt);
}

TEST(VigiloRegras, OneAlertEachTimeAServiceLeavesActive) {
    const QString a = "12345 - Integracao qxs_comando";
    const QString b = "23456 - Monitor qxs_comando";
    const QString c = "34567 - Collectors Ouvex";
    const auto alerta = [](const QString &chave) { return textoAlerta(chave); };
    const struct {
        const char *passo;
        QList<LinhaStatus> linhas;
        QStringList alertas;
    } passos[] = {
        {"start: b already stopped", {{a, "A"}, {b, "P"}}, {}},
        {"nothing changed", {{a, "A"}, {b, "P"}}, {}},
        {"a stops", {{a, "P"}, {b, "P"}}, {alerta(a)}},
        {"a still stopped", {{a, "P"}, {b, "P"}}, {}},
        {"a stopping is still not active", {{a, "D"}, {b, "P"}}, {}},
        {"a active again", {{a, "A"}, {b, "P"}}, {}},
        {"a stops again", {{a, "P"}, {b, "P"}}, {alerta(a)}},
        {"a new row that is not active", {{a, "P"}, {b, "P"}, {c, "I"}}, {alerta(c)}},
        {"b starts, a goes", {{b, "A"}, {c, "I"}}, {}},
        {"a comes back stopped", {{a, "P"}, {b, "A"}, {c, "I"}}, {alerta(a)}},
    };
    ListasStatus listas;
    // Loading the first step beforehand makes b's stop already known, so the first check raises no
    // alert.
    listas.atualiza(passos[0].linhas);
    for (const auto &p : passos) {
        const auto v = listas.verifica(p.linhas);
        EXPECT_EQ(v.alertas, p.alertas) << p.passo;
        // The lists are rebuilt only when the check asks for it. Were the return of a to "A" not
        // to ask, its next stop would go unreported; were its removal not to ask, its comeback as
        // stopped would.
        if (v.reconstruir) listas.atualiza(p.linhas);
    }
    // The literal text is checked here because the steps build their expectations with textoAlerta
    // itself.
    EXPECT_EQ(textoAlerta(a), "Revenda - Serviço [12345 - Integracao qxs_comando] parou.");
    EXPECT_EQ(chaveServico("12345", "Integracao qxs_comando"), a);
}

}  // namespace
}  // namespace qxs::monitor
