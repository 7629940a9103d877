/*
 * Checks the life cycle of the library's single application object: creation, copying of host
 * properties into it by name, and release. The object is global, so the fixture finalises it
 * around each of its tests. The fixture also collects dialogs as text and replaces the clock,
 * which makes the dates set at creation predictable. Small host classes supply matching, foreign
 * or unconvertible properties, and copy failures are observed as dialogs instead of exceptions.
 */
#include "utility/aplicacao.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "rtl/clock.h"
#include "utility/dialogs.h"

namespace qxs::utility {
namespace {

// A host context object such as a program hands to the library.
class Anfitriao : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 Revenda MEMBER revenda)
    Q_PROPERTY(bool DescDespLancContabil MEMBER descDesp)
    Q_PROPERTY(QString Empresa MEMBER empresa)
    Q_PROPERTY(QString Marca MEMBER marca)
    Q_PROPERTY(qint32 usuario MEMBER usuarioMinusculo)
public:
    qint32 revenda = 5;
    // Not zero, so that a copy ignoring case would show in iLcUsuario, which starts at 0.
    qint32 usuarioMinusculo = 7;
    bool descDesp = false;
    // Text on purpose: the target is an integer, so the copy has to convert it.
    QString empresa = "12";
    QString marca = "TRM";
};

// A host with nothing in common but the component base's name.
class AnfitriaoAlheio : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Outra MEMBER outra)
public:
    int outra = 9;
};

// A host whose Boolean comes as text.
class AnfitriaoTexto : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DescDespLancContabil MEMBER desc)
public:
    QString desc;
};

class CicloDeVida : public ::testing::Test {
protected:
    void SetUp() override { finalizaUtils01(); }
    void TearDown() override { finalizaUtils01(); }

    QStringList dialogos;
    // The expectations inside run for every dialog shown, so each test of the fixture also checks
    // type and buttons. The hook and the clock are declared after the members they use and are
    // therefore destroyed before them.
    ApresentadorTemporario gancho{[this](const Dialogo &dialogo) {
        dialogos << dialogo.texto;
        EXPECT_EQ(dialogo.tipo, TipoDialogo::Erro);
        EXPECT_EQ(dialogo.botoes, BotaoOk | BotaoCancelar);
        return BotaoCancelar;  // the answer is not used
    }};
    // Each reading of the clock gives the next day.
    double dia = 45000;
    rtl::ScopedClock relogio{[this] { return dia++; }};
};

// Creation reads the clock three times, in the order of these dates, so it uses up three days.
void confereValoresDeCriacao(const TAplicacao &a, double primeiraLeitura) {
    EXPECT_EQ(a.sLcBanco, "");
    EXPECT_EQ(a.dLcDataProcessamento, primeiraLeitura);
    EXPECT_EQ(a.dLcDataToleranciaPre, primeiraLeitura + 1);
    EXPECT_EQ(a.dLcDataToleranciaLem, primeiraLeitura + 2);
    EXPECT_EQ(a.sLcDirArquivos, "");
    EXPECT_EQ(a.iLcRevenda, 0);
    EXPECT_EQ(a.iLcEmpresa, 0);
    EXPECT_EQ(a.sLcMarca, "");
    EXPECT_EQ(a.iLcUsuario, 0);
    EXPECT_EQ(a.iLcVersaoSQLServer, 0);
    EXPECT_EQ(a.iLcQtdHorasDifServidor, 0);
    EXPECT_EQ(a.sLcLoginUsuario, "");
    EXPECT_EQ(a.sLcVersaoBD, "");
    EXPECT_TRUE(a.bLcDescDespLancContabil);
    EXPECT_EQ(a.iLcRevendaIntegracaoContabil, -1);
}

TEST_F(CicloDeVida, Transitions) {
    Anfitriao anfitriao;

    // Not initialised: update and finalise do nothing.
    atualizaTAplicacaoUtils01(&anfitriao);
    finalizaUtils01();
    EXPECT_EQ(aplicacaoAtual(), nullptr);
    EXPECT_TRUE(dialogos.isEmpty());

    // Initialise twice: the first instance and its values stay.
    inicializaUtils01();
    // The pointer is valid until finalizaUtils01, so the steps after that call fetch it again.
    TAplicacao *primeira = aplicacaoAtual();
    ASSERT_NE(primeira, nullptr);
    confereValoresDeCriacao(*primeira, 45000);
    inicializaUtils01();
    EXPECT_EQ(aplicacaoAtual(), primeira);
    EXPECT_EQ(primeira->dLcDataProcessamento, 45000);

    // Finalise, then initialise: fresh values at creation.
    primeira->iLcRevendaIntegracaoContabil = 3;
    primeira->bLcDescDespLancContabil = false;
    finalizaUtils01();
    EXPECT_EQ(aplicacaoAtual(), nullptr);
    finalizaUtils01();
    atualizaTAplicacaoUtils01(&anfitriao);
    EXPECT_TRUE(dialogos.isEmpty());
    inicializaUtils01();
    ASSERT_NE(aplicacaoAtual(), nullptr);
    // 45003 because the first creation took 45000 to 45002; the repeated initialisation and the
    // update without an object read no clock.
    confereValoresDeCriacao(*aplicacaoAtual(), 45003);
}

TEST_F(CicloDeVida, UpdateCopiesOwnPropertiesByName) {
    inicializaUtils01();
    TAplicacao &a = *aplicacaoAtual();
    // Both objects carry a name, the one property they inherit in common; the library's own must
    // survive the copy.
    a.setObjectName("biblioteca");
    Anfitriao anfitriao;
    anfitriao.setObjectName("X");

    atualizaTAplicacaoUtils01(&anfitriao);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('|').toStdString();
    EXPECT_EQ(a.iLcRevenda, 5);
    EXPECT_FALSE(a.bLcDescDespLancContabil);
    EXPECT_EQ(a.iLcEmpresa, 12);  // the text "12" converts
    EXPECT_EQ(a.sLcMarca, "TRM");
    EXPECT_EQ(a.iLcUsuario, 0);  // "usuario" is not "Usuario"
    EXPECT_EQ(a.objectName(), "biblioteca");

    // Back to true, since the creation value is true and one direction alone would not show that
    // both values are copied.
    anfitriao.descDesp = true;
    atualizaTAplicacaoUtils01(&anfitriao);
    EXPECT_TRUE(a.bLcDescDespLancContabil);

    AnfitriaoAlheio alheio;
    alheio.setObjectName("Y");
    atualizaTAplicacaoUtils01(&alheio);
    EXPECT_EQ(a.iLcRevenda, 5);
    EXPECT_EQ(a.objectName(), "biblioteca");
    EXPECT_TRUE(dialogos.isEmpty());
}

TEST_F(CicloDeVida, AFailedPropertyStopsTheCopyAndIsShown) {
    inicializaUtils01();
    TAplicacao &a = *aplicacaoAtual();
    Anfitriao anfitriao;
    anfitriao.setObjectName("X");
    // Cannot be converted to the integer iLcEmpresa, which makes the copy fail midway.
    anfitriao.empresa = "abc";

    atualizaTAplicacaoUtils01(&anfitriao);
    EXPECT_EQ(a.iLcRevenda, 5);               // copied before the failure
    EXPECT_FALSE(a.bLcDescDespLancContabil);  // copied before the failure
    EXPECT_EQ(a.iLcEmpresa, 0);               // the failure
    EXPECT_EQ(a.sLcMarca, "");                // after it: not copied
    EXPECT_EQ(a.objectName(), "");
    // Exactly one dialog: the copy ends at the first failure instead of reporting each property.
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].startsWith("Erro ao atualizar propriedade RTTI. Empresa\r\n"))
        << dialogos[0].toStdString();
    // The text after the line break must not be empty: it carries the detail of the error.
    EXPECT_GT(dialogos[0].size(), QString("Erro ao atualizar propriedade RTTI. Empresa\r\n").size());
}

TEST_F(CicloDeVida, BooleanFromText) {
    inicializaUtils01();
    TAplicacao &a = *aplicacaoAtual();
    AnfitriaoTexto anfitriao;
    anfitriao.desc = "False";
    atualizaTAplicacaoUtils01(&anfitriao);
    EXPECT_FALSE(a.bLcDescDespLancContabil);
    anfitriao.desc = "true";
    atualizaTAplicacaoUtils01(&anfitriao);
    EXPECT_TRUE(a.bLcDescDespLancContabil);
    EXPECT_TRUE(dialogos.isEmpty());
    // Neither true nor false: the value from the update before stays and the failure is shown.
    anfitriao.desc = "talvez";
    atualizaTAplicacaoUtils01(&anfitriao);
    EXPECT_TRUE(a.bLcDescDespLancContabil);
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].startsWith("Erro ao atualizar propriedade RTTI. DescDespLancContabil\r\n"));
}

TEST_F(CicloDeVida, NoHostObjectIsShownNotRaised) {
    inicializaUtils01();
    atualizaTAplicacaoUtils01(nullptr);
    ASSERT_EQ(dialogos.size(), 1);
    // The heading names no property here, as none had been reached when the error arose.
    EXPECT_TRUE(dialogos[0].startsWith("Erro ao atualizar propriedade RTTI.\r\n"))
        << dialogos[0].toStdString();
}

TEST(VersaoUtils01, Text) {
    const QString versao = versaoUtils01();
    EXPECT_TRUE(versao.startsWith("DLL ")) << versao.toStdString();
    EXPECT_TRUE(versao.endsWith(" - Banco Mínimo - 2.08U02")) << versao.toStdString();
    // Drops the 4 characters of "DLL " and the fixed ending; what remains must have four parts
    // separated by dots.
    const QString arquivo = versao.mid(4, versao.size() - 4 - QString(" - Banco Mínimo - 2.08U02").size());
    EXPECT_EQ(arquivo.split('.').size(), 4) << arquivo.toStdString();
}

}  // namespace
}  // namespace qxs::utility

#include "aplicacao_test.moc"
