// The form-to-object binding on one form: a binder, the four bindable kinds, a control of another binder, two
// controls on one property (the later one nested in a panel) and a control naming a missing property.
#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "rtl/errors.h"
#include "utility/components/currency_calc_edit.h"
#include "utility/components/date_picker.h"
#include "utility/components/edit_numero.h"
#include "utility/components/qorv_edit_orm.h"
#include "utility/components/qorv_tabela_orm.h"
#include "utility/components/tabela.h"
#include "utility/dialogs.h"

using namespace qxs::utility;

namespace {

// The members cover text, integer, floating point and date with time. MEMBER makes them readable
// and writable by name through the meta-object, which a binding made of property names needs. The
// defaults double as the expected values of the tests.
class TCliente : public TTabela {
    Q_OBJECT
    Q_PROPERTY(QString Nome MEMBER Nome)
    Q_PROPERTY(int Codigo MEMBER Codigo)
    Q_PROPERTY(double Limite MEMBER Limite)
    Q_PROPERTY(QDateTime Momento MEMBER Momento)
    Q_PROPERTY(QDateTime Emissao MEMBER Emissao)
    Q_PROPERTY(QString Valor MEMBER Valor)
    Q_PROPERTY(QString Obs MEMBER Obs)

public:
    QString Nome = "Ana";
    int Codigo = 42;
    double Limite = 1500.75;
    QDateTime Momento{QDate(2026, 3, 5), QTime(14, 30)};
    QDateTime Emissao{QDate(2026, 3, 5), QTime(0, 0)};
    QString Valor = "1234,5";
    QString Obs;
};

// Googletest builds a fresh fixture for each test, so changes to cliente do not carry over.
// Members are destroyed in reverse order: form goes first with its child controls, while the
// binders they refer to and the hook with its dialogs list still exist. Keep that declaration
// order.
class Binding : public ::testing::Test {
protected:
    // A binding is two properties on the control: the binder and the name of the target property.
    // The parent must already have a layout, because the control is added to it, and the parent
    // owns the control.
    template <typename W>
    W *bound(QWidget *parent, const char *name, QObject *binder, const char *property) {
        auto *w = new W(parent);
        w->setObjectName(name);
        parent->layout()->addWidget(w);
        w->setProperty("TabelaORM", QVariant::fromValue(binder));
        w->setProperty("NomeCampo", property);
        return w;
    }
    void SetUp() override {
        new QVBoxLayout(&form);
        edtNome = bound<TQorvEditORM>(&form, "edtNome", &orm, "Nome");
        // "codigo" here and "LIMITE" below reach Codigo and Limite, so the tests also pin that
        // field names match regardless of letter case.
        edtCodigo = bound<TEditNumero>(&form, "edtCodigo", &orm, "codigo");
        edtLimite = bound<TQorvEditORM>(&form, "edtLimite", &orm, "LIMITE");
        edtMomento = bound<TQorvEditORM>(&form, "edtMomento", &orm, "Momento");
        dtpEmissao = bound<TDatePicker>(&form, "dtpEmissao", &orm, "Emissao");
        // Obs is an empty text behind a date picker: it shows as date 0.0 and is saved back as "".
        dtpObs = bound<TDatePicker>(&form, "dtpObs", &orm, "Obs");
        edtValor = bound<TcxMoedaEdit>(&form, "edtValor", &orm, "Valor");
        edtValor->SetSimboloMoeda(true);
        edtOutro = bound<TQorvEditORM>(&form, "edtOutro", &outro, "Nome");
        edtOutro->setText("fixo");
        auto *panel = new QFrame(&form);
        form.layout()->addWidget(panel);
        new QVBoxLayout(panel);
        // Shares Nome with edtNome but sits one level deeper and is created later, so it exercises
        // both the search through nested widgets and which of two controls has the last word.
        edtNomeDeNovo = bound<TQorvEditORM>(panel, "edtNomeDeNovo", &orm, "Nome");
        bound<TQorvEditORM>(&form, "edtFalta", &orm, "Inexistente");
        form.show();
        QApplication::processEvents();
    }

    QStringList dialogs;
    // Records the dialog as "title: text" and answers with its default button, so the test goes on
    // without a user.
    ApresentadorTemporario hook{[this](const Dialogo &d) {
        dialogs << tituloPadrao(d.tipo) + ": " + d.texto;
        return d.padrao;
    }};
    TQorvTabelaORM orm;
    TQorvTabelaORM outro;
    TCliente cliente;
    QWidget form;
    TQorvEditORM *edtNome, *edtLimite, *edtMomento, *edtOutro, *edtNomeDeNovo;
    TEditNumero *edtCodigo;
    TDatePicker *dtpEmissao, *dtpObs;
    TcxMoedaEdit *edtValor;
    const QString missing = "Erro: Campo Inexistente da integração ORM inválido.";
};

}  // namespace

TEST_F(Binding, AbrirFillsEachBoundControlFromTheObject) {
    orm.Abrir(&form, &cliente);
    struct Row {
        QWidget *control;
        const char *property;
        QVariant shown;
    };
    // Qt property names are case-sensitive, so "text" and "Text" are different properties, and a
    // wrong name yields an invalid QVariant that fails the comparison. The double 1500.75 is
    // expected with a decimal comma, as "1500,75".
    const Row rows[] = {
        {edtNome, "text", "Ana"},
        {edtCodigo, "Text", "42"},
        {edtLimite, "text", "1500,75"},
        {edtMomento, "text", "05/03/2026 14:30:00"},
        {dtpEmissao, "Text", "05/03/2026"},
        {dtpObs, "Date", 0.0},
        {edtValor, "Value", 1234.5},
        {edtOutro, "text", "fixo"},
        {edtNomeDeNovo, "text", "Ana"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.control->property(r.property), r.shown) << r.control->objectName().toStdString();
    EXPECT_EQ(dialogs, QStringList{missing});
}

TEST_F(Binding, SalvarFillsTheObjectFromTheControlsAndTheLaterControlWins) {
    orm.Abrir(&form, &cliente);
    edtNome->setText("Bia");
    edtNomeDeNovo->setText("Carla");
    edtCodigo->setProperty("Text", "77");
    edtLimite->setText("2000,5");
    edtMomento->setText("06/03/2026 08:00:00");
    dtpEmissao->SetText("07/03/2026");
    // Abrir has already reported the missing property once; clearing here makes the last check
    // count the messages of Salvar alone.
    dialogs.clear();
    orm.Salvar(&form, &cliente);
    EXPECT_EQ(cliente.Nome, "Carla");
    EXPECT_EQ(cliente.Codigo, 77);
    EXPECT_EQ(cliente.Limite, 2000.5);
    EXPECT_EQ(cliente.Momento, QDateTime(QDate(2026, 3, 6), QTime(8, 0)));
    EXPECT_EQ(cliente.Emissao, QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    EXPECT_EQ(cliente.Obs, "");  // the empty picker
    // The currency edit's text loses every "." and keeps the symbol and the comma.
    EXPECT_EQ(edtValor->text(), "R$ 1.234,50");
    EXPECT_EQ(cliente.Valor, "R$ 1234,50");
    EXPECT_EQ(edtOutro->text(), "fixo");
    EXPECT_EQ(dialogs, QStringList{missing});
}

// The mask turns 1500.75 into "1.500,75", and the grouping dot makes that text unfit for a double,
// so Salvar raises. The masked control is created last, so by then both Nome controls have been
// moved and cliente keeps "Dora": a failed save is not rolled back.
TEST_F(Binding, ATextThePropertyCannotTakeRaisesAndTheEarlierMovesStay) {
    auto *edtLimiteNumero = bound<TEditNumero>(&form, "edtLimiteNumero", &orm, "Limite");
    edtLimiteNumero->setProperty("MascaraEdicao", "#,##0.00");
    orm.Abrir(&form, &cliente);
    EXPECT_EQ(edtLimiteNumero->property("Text"), "1.500,75");
    edtNome->setText("Bia");
    edtNomeDeNovo->setText("Dora");
    EXPECT_THROW(orm.Salvar(&form, &cliente), qxs::rtl::EConvertError);
    EXPECT_EQ(cliente.Nome, "Dora");
}

TEST(FormBinding, AFormWithoutBoundControlsMovesNothing) {
    QStringList dialogs;
    ApresentadorTemporario hook{[&](const Dialogo &d) {
        dialogs << d.texto;
        return d.padrao;
    }};
    QWidget form;
    // A stack widget with a parent must be declared after that parent: it is then destroyed first
    // and detaches itself, whereas the reverse order would have the form delete an object it did
    // not allocate.
    TQorvEditORM edit(&form);
    edit.setText("solto");
    TQorvTabelaORM orm;
    TCliente cliente;
    orm.Abrir(&form, &cliente);
    orm.Salvar(&form, &cliente);
    EXPECT_EQ(edit.text(), "solto");
    EXPECT_EQ(cliente.Nome, "Ana");
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST(TTabela, ANewTableAndItsAbstractMove) {
    TTabela tabela;
    EXPECT_EQ(tabela.OperacaoOrm(), "C");
    EXPECT_TRUE(tabela.Fields().isEmpty());
    EXPECT_EQ(tabela.Old(), nullptr);
    EXPECT_THROW(tabela.MoveToObj(), qxs::rtl::EAbstractError);
}

#include "form_binding_test.moc"
