// The engine's computations without a server: time stamps, the error indicators, the user-function unit
// and its calling convention, the shaping of a field's value and the text helpers.

#include <gtest/gtest.h>

#include "files/drive_path.h"
#include "rtl/clock.h"
#include "services/funcoes_usuario.h"
#include "services/pasta_banco.h"
#include "services/prepara_ws.h"
#include "services/rotinas_envio.h"

namespace qxs::services {
namespace {

// The stamp is seventeen digits without separators: year, month, day, hour, minute, second and
// milliseconds, the last padded to three digits. The rows vary only the milliseconds, so 5 has to
// come out as "005" and 0 as "000"; a lost zero would shorten the stamp and break its order as
// text.
TEST(RotinasEnvio, DataHoraCompactaPadsEveryPart) {
    struct Caso {
        int ms;
        const char *esperado;
    };
    for (const Caso &c : {Caso{45, "20240305070809045"}, Caso{5, "20240305070809005"},
                          Caso{999, "20240305070809999"}, Caso{0, "20240305070809000"}}) {
        const QString texto = DataHoraCompacta(rtl::encodeDateTime(2024, 3, 5, 7, 8, 9, c.ms));
        EXPECT_EQ(texto.toStdString(), c.esperado);
    }
    EXPECT_EQ(DataHoraCompacta(rtl::encodeDateTime(1999, 12, 31, 23, 59, 58, 100)).toStdString(),
              "19991231235958100");
}

TEST(RotinasEnvio, IndicatorListAndItsCaseSensitiveMatch) {
    struct Caso {
        QString texto;
        QStringList esperado;
    };
    // This name is 250 characters long, so its ">" falls outside the 200 characters read after
    // "<". No indicator is found, and the complete "<C>" behind it is not looked at either, which
    // is why that row expects an empty list.
    const QString longo = "<" + QString(250, 'X') + ">";
    const Caso casos[] = {
        {"<EXCEPTION><ERROR><ERROR>", {"EXCEPTION", "ERROR", "ERROR"}},
        {"  <A>  ", {"A"}},
        {"<A", {}},
        {"<A><B", {"A"}},
        {longo + "<C>", {}},
        // What follows the first indicator is read only within the 200 characters after its "<".
        {"<" + QString(199, 'Y') + "><D>", {QString(199, 'Y')}},
        {"<" + QString(195, 'Y') + "><D><E>", {QString(195, 'Y'), "D"}},
        {"antes <E> meio <F>", {"E", "F"}},
        {"", {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(LeIndicativosErro(c.texto), c.esperado) << c.texto.left(30).toStdString();
    // One entry found anywhere in the answer is enough, and it is matched as plain text: "ERROR"
    // is found inside "<ERROR code='1'/>". Case counts, so "<error/>" does not match, and an empty
    // list matches nothing.
    const QStringList lista = LeIndicativosErro("<ERROR><Falha>");
    EXPECT_TRUE(ContemIndicativo(lista, "<RESULT><ERROR code='1'/></RESULT>"));
    EXPECT_TRUE(ContemIndicativo(lista, "uma Falha"));
    EXPECT_FALSE(ContemIndicativo(lista, "<error/>"));
    EXPECT_FALSE(ContemIndicativo({}, "ERROR"));
}

TEST(RotinasEnvio, TheUnitOfTwoFunctionsCompilesAndItsFunctionsAreCalledByName) {
    const QStringList comandos = {
        "function Dobro(s: String): String;\nbegin\n  Result := s + s;\nend;",
        "function Junta(a, b: String): String;\nbegin\n  Result := a + '-' + b;\nend;"};
    // The sources are joined by blank lines between the unit header and the closing "end.", each
    // left exactly as it was given.
    EXPECT_EQ(MontaUnidadeFuncoes(comandos),
              "Unit QxCQorvPascal;\n\n" + comandos[0] + "\n\n" + comandos[1] + "\n\nend.\n");
    FuncoesUsuario funcoes;
    funcoes.compila(comandos);
    EXPECT_TRUE(funcoes.erroCompilacao().isEmpty());
    // "dobro" reaches the function declared as "Dobro", so the lookup by name ignores case. An
    // unknown name raises a RuntimeError instead of returning an empty text.
    EXPECT_EQ(funcoes.chama("dobro", {"ab"}), "abab");
    EXPECT_EQ(funcoes.chama("Junta", {"1", "2"}), "1-2");
    EXPECT_THROW(funcoes.chama("Falta", {}), pascal::RuntimeError);
}

TEST(RotinasEnvio, AUnitThatDoesNotCompileMakesEveryCallRaiseItsError) {
    FuncoesUsuario funcoes;
    // The parameter list is broken on purpose. compila does not throw; it keeps the message, which
    // erroCompilacao returns and each later call raises word for word.
    funcoes.compila({"function Quebrada(: String;\nbegin\nend;"});
    const QString erro = funcoes.erroCompilacao();
    EXPECT_TRUE(erro.startsWith("Erro ao compilar funções: [Linha ")) << erro.toStdString();
    EXPECT_TRUE(erro.endsWith("]"));
    try {
        funcoes.chama("Quebrada", {});
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), erro);
    }
    // Without sources nothing is compiled and a call names the missing function.
    funcoes.compila({});
    // Compiling an empty list also clears the error of the previous compilation. The call below
    // therefore fails for the missing function and no longer for the old syntax error.
    EXPECT_TRUE(funcoes.erroCompilacao().isEmpty());
    EXPECT_THROW(funcoes.chama("Quebrada", {}), pascal::RuntimeError);
}

TEST(RotinasEnvio, FunctionCallsAsFieldsWriteThem) {
    struct Caso {
        QString funcao;
        QString nome;
        QStringList argumentos;
    };
    // The text has 302 characters, and its row expects the first 300 as the argument, which
    // therefore ends in "bcdef".
    const QString longo = QString(295, 'a') + "bcdefgh";  // the window ends after "bcde"
    // The rows fix how loosely a call may be written. "<valor>" is replaced by the value in
    // whatever case it is written, blanks around names and arguments are dropped, and a missing
    // ")" still closes the last argument. "F(a,)" has two arguments, the second empty, while "F()"
    // has none. What follows the first ")" is ignored.
    const Caso casos[] = {
        {"  Formata  ", "Formata", {}},
        {"F()", "F", {}},
        {"F( <valor> , x )", "F", {"12,5", "x"}},
        {"F(<Valor>,<VALOR>,<vaLor>)", "F", {"12,5", "12,5", "12,5"}},
        {"F(a, b", "F", {"a", "b"}},
        {"F(a,)", "F", {"a", ""}},
        {"F(a) sobra)", "F", {"a"}},
        {" G (x)", "G", {"x"}},
        {"F(" + longo + ")", "F", {longo.left(300)}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.funcao.left(40).toStdString());
        const ChamadaFuncao chamada = LeChamadaFuncao(c.funcao, "12,5");
        EXPECT_EQ(chamada.nome, c.nome);
        EXPECT_EQ(chamada.argumentos, c.argumentos);
    }
}

TEST(RotinasEnvio, AFieldsValueFromItsMapping) {
    dataset::ClientDataSet origem;
    origem.setFieldDefs({{"ID", dataset::FieldType::Integer},
                         {"PRECO", dataset::FieldType::String, 20},
                         {"VALOR", dataset::FieldType::Decimal, 0, 15, 2},
                         {"DATA", dataset::FieldType::DateTime}});
    origem.createDataSet();
    origem.append();
    origem.field("ID").setValue(db::Value(7));
    // Two points in the text let the separator row show that only the first is replaced:
    // "1.234.50" becomes "1,234.50".
    origem.field("PRECO").setAsString("1.234.50");
    origem.field("VALOR").setAsString("12,5");
    origem.field("DATA").setAsDateTime(rtl::encodeDate(2024, 3, 5));
    origem.post();

    // The clock is held at one instant so that DATAHORA gives a known text. The DATA column holds
    // the same day without a time, so the "070809" expected below can come only from the clock;
    // the 45 milliseconds do not appear in the 14 characters.
    const rtl::ScopedClock relogio([] { return rtl::encodeDateTime(2024, 3, 5, 7, 8, 9, 45); });
    // Each call of the user function is recorded with the value it received, so the test can check
    // both how often it ran and what it was given.
    QStringList chamadas;
    const auto funcao = [&](const QString &f, const QString &v) {
        chamadas.append(f + "|" + v);
        return QStringLiteral("f(") + v + ")";
    };
    // Positions count from 1 in the order of the field definitions: 1 is ID and 4 is DATA. A
    // position past the last column gives an empty text, not an error.
    const auto campo = [](int posicao) {
        CampoMapeado c;
        c.POSICAO_NO_SQL = posicao;
        return c;
    };
    struct Caso {
        const char *nome;
        CampoMapeado campo;
        QString esperado;
    };
    // Some mappings set two options at once to fix which one wins: preencher has a default and a
    // format and yields the default with its blanks, and dataHora has a format and a sequence and
    // yields the date and time.
    CampoMapeado virgula = campo(2), ponto = campo(3), comFuncao = campo(3), preencher, dataHora, sequencial,
                 nada;
    virgula.SEPARADOR_DECIMAL = ",";
    ponto.SEPARADOR_DECIMAL = ".";
    comFuncao.SEPARADOR_DECIMAL = ".";
    comFuncao.FUNCAO = "F(<VALOR>)";
    preencher.PREENCHER = "S";
    preencher.VALOR_DEFAULT = " padrão ";
    preencher.FORMATAR = "S";
    preencher.FORMATO = "DATAHORA";
    dataHora.FORMATAR = "S";
    dataHora.FORMATO = "DATAHORA";
    dataHora.SEQUENCIAL = "S";
    sequencial.SEQUENCIAL = "S";
    const Caso casos[] = {
        {"an integer column", campo(1), "7"},
        {"a decimal as the runtime writes it", campo(3), "12,5"},
        {"a date-time without time as the date", campo(4), "05/03/2024"},
        {"a position beyond the columns", campo(9), ""},
        {"separator \",\" on the first point only", virgula, "1,234.50"},
        {"separator \".\" on the first comma", ponto, "12.5"},
        {"the function after the separator", comFuncao, "f(12.5)"},
        {"PREENCHER before FORMATAR", preencher, " padrão "},
        {"DATAHORA as 14 characters", dataHora, "20240305070809"},
        {"SEQUENCIAL", sequencial, "3"},
        {"nothing", nada, ""},
    };
    for (const Caso &c : casos) EXPECT_EQ(ObtemValorCampo(c.campo, origem, 3, funcao), c.esperado) << c.nome;
    // Of all the rows only the one with FUNCAO calls the function, and it passes "12.5", the value
    // after the separator was changed from "12,5".
    EXPECT_EQ(chamadas, QStringList({"F(<VALOR>)|12.5"}));
    CampoMapeado doze = campo(2);
    origem.edit();
    origem.field("PRECO").setAsString("12.50");
    origem.post();
    doze.SEPARADOR_DECIMAL = ",";
    EXPECT_EQ(ObtemValorCampo(doze, origem, 1, funcao), "12,50");
}

TEST(RotinasEnvio, TextHelpers) {
    // The text is cut at the first ORDER BY, written all in capitals or all in small letters; the
    // mixed "Order By" below is left in place.
    EXPECT_EQ(RetiraOrderBy("select * from T ORDER BY A order by B"), "select * from T ");
    EXPECT_EQ(RetiraOrderBy("select * from T order by B"), "select * from T ");
    EXPECT_EQ(RetiraOrderBy("select * from T Order By B"), "select * from T Order By B");
    // Comment lines disappear even when indented, double quotes become single ones, and each
    // remaining line is joined with a blank before it, hence the leading blank of the result.
    EXPECT_EQ(Retira_Comentarios("select \"a\"\n  -- nota\nfrom T\r\n--x"), " select 'a' from T");
    // Each run of digits is a number and everything else separates, so "x3" still yields 3.
    EXPECT_EQ(PosicoesDoTexto("1;2, 10 x3"), QList<int>({1, 2, 10, 3}));
    EXPECT_EQ(PosicoesDoTexto(""), QList<int>());
    EXPECT_EQ(PreparaCommandText("a = <!COMPLE> or b = <!COMPLE>", "5'"), "a = 5' or b = 5'");
    EXPECT_EQ(ComplementoComoParametro("a = <!COMPLE> or b = <!COMPLE>"),
              "a = :QXS_COMPLEMENTO or b = :QXS_COMPLEMENTO");
}

TEST(RotinasEnvio, FoldersOfTheDatabaseAsPathsOfThisMachine) {
    // The root depends on the machine, so the expected paths are built from it, with exactly one
    // "/" at the joint.
    QString raiz = files::driveRoot();
    if (!raiz.endsWith(u'/')) raiz += u'/';
    // Paths with a drive letter or a leading "\" go below the drive root. A path that starts with
    // "/" and a relative one keep their place and only gain the final "/".
    const struct {
        QString valor;
        QString caminho;
    } casos[] = {
        {"", raiz},  // null reads as empty: with its "\" the root of the drive
        {"   ", raiz},
        {"\\", raiz},
        {" C:\\ZK\\Log ", raiz + "ZK/Log/"},
        {"\\ZK\\Trab\\", raiz + "ZK/Trab/"},
        {"/srv/qxs", "/srv/qxs/"},
        {"logs", "logs/"},
    };
    for (const auto &c : casos) EXPECT_EQ(CaminhoDaPasta(c.valor), c.caminho) << c.valor.toStdString();
}

}  // namespace
}  // namespace qxs::services
