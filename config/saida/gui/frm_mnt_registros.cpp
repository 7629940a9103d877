/*
 * The form searches one send-queue table at a time and edits its rows in a grid. Choosing a table
 * tells logica_ which one and enables the search; the search passes the header's filters to
 * logica_, and liga then binds the resulting set to the grid through dtsCadastro_. Whatever may
 * replace that set, a search or a cancel, first detaches the controls and calls liga afterwards.
 */
#include "frm_mnt_registros.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controles.h"
#include "filtro_campos.h"
#include "utility/gui/cursor_espera.h"
#include "widgets/data_grid.h"

namespace qxs::config {

TfrmMntRegistros::TfrmMntRegistros(client::TdmConexaoQxSZK &conexao, QWidget *parent)
    : QWidget(parent), logica_(conexao) {
    setObjectName(QStringLiteral("frmMntRegistros"));
    setWindowTitle(QStringLiteral("Manutenção de Registros"));

    pnlCabecalho_ = nomeado(new QWidget, "pnlCabecalho");
    cbxTabela_ = nomeado(new QComboBox, "cbxTabela");
    cbxTabela_->addItems(entradasTabelaFila());
    // A filled combo box selects its first entry by itself; -1 leaves no table chosen, in step
    // with the disabled search button below.
    cbxTabela_->setCurrentIndex(-1);
    edtDataInicial_ = nomeado(novoCampoData(), "edtDataInicial");
    edtDataFinal_ = nomeado(novoCampoData(), "edtDataFinal");
    edtContato_ = nomeado(new QLineEdit, "edtContato");
    edtIdRegistro_ = nomeado(new QLineEdit, "edtIdRegistro");
    auto *cabecalho = new QGridLayout(pnlCabecalho_);
    cabecalho->addWidget(new QLabel(QStringLiteral("Tabela")), 0, 0);
    cabecalho->addWidget(cbxTabela_, 0, 1, 1, 3);
    cabecalho->addWidget(new QLabel(QStringLiteral("Data")), 1, 0);
    cabecalho->addWidget(edtDataInicial_, 1, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("até")), 1, 2);
    cabecalho->addWidget(edtDataFinal_, 1, 3);
    cabecalho->addWidget(new QLabel(QStringLiteral("Contato / Nro. OS")), 2, 0);
    cabecalho->addWidget(edtContato_, 2, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("ID Registro")), 2, 2);
    cabecalho->addWidget(edtIdRegistro_, 2, 3);

    btnProcurar_ = nomeado(new QPushButton(QStringLiteral("&Procurar")), "btnProcurar");
    btnProcurar_->setEnabled(false);
    auto *btnLimpar = nomeado(new QPushButton(QStringLiteral("&Limpar")), "btnLimpar");
    auto *btnFecharCon = nomeado(new QPushButton(QStringLiteral("&Fechar")), "btnFecharCon");
    auto *btnGravar = nomeado(new QPushButton(QStringLiteral("Gravar")), "btnGravar");
    auto *btnCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar")), "btnCancelar");
    // The activated signal comes from a user's choice only, not from setCurrentIndex, so
    // btnLimparClick has to reset logica_ and the button itself.
    connect(cbxTabela_, &QComboBox::activated, this, [this](int indice) {
        logica_.cbxTabelaClick(indice);
        btnProcurar_->setEnabled(logica_.podeProcurar());
    });
    connect(btnProcurar_, &QPushButton::clicked, this, [this] { btnProcurarClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnFecharCon, &QPushButton::clicked, this, [this] { fechaFormulario(this); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { logica_.btnGravarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        // The grid lets go before the changes are cancelled and is bound again to whatever set
        // logica_ holds afterwards.
        desligaControles(this);
        logica_.btnCancelarClick();
        liga();
    });

    grdCadastro_ = nomeado(new widgets::DataGrid, "grdCadastro");
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {btnProcurar_, btnLimpar, btnFecharCon}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(pnlCabecalho_);
    principal->addLayout(botoes);
    principal->addWidget(grdCadastro_, 1);
}

TfrmMntRegistros::~TfrmMntRegistros() {
    desligaControles(this);
    dtsCadastro_.setDataSet(nullptr);
}

FiltroFila TfrmMntRegistros::filtro() const {
    // The values are matched to FiltroFila by position: first date, last date, contact, record id.
    // A date field left empty gives an invalid QDate.
    return {dataDoCampo(edtDataInicial_), dataDoCampo(edtDataFinal_), edtContato_->text(),
            edtIdRegistro_->text()};
}

void TfrmMntRegistros::btnProcurarClick() {
    const utility::gui::CursorEspera espera;
    // The old set must have no control or source on it while logica_ searches, because
    // cdsPvCadastro may be replaced.
    desligaControles(this);
    dtsCadastro_.setDataSet(nullptr);
    logica_.btnProcurarClick(filtro());
    liga();
}

void TfrmMntRegistros::btnLimparClick() {
    LimpaCampos(pnlCabecalho_);
    logica_.cbxTabelaClick(-1);
    btnProcurar_->setEnabled(false);
    cbxTabela_->setFocus();
}

// The grid's columns come from the result: every field of the chosen table, in its order.
void TfrmMntRegistros::liga() {
    dtsCadastro_.setDataSet(logica_.cdsPvCadastro.get());
    // Columns of the table searched before are dropped, otherwise they would remain when another
    // table is chosen.
    grdCadastro_->setColumns({});
    // Without a result the pointer is null and the grid stays unbound.
    if (logica_.cdsPvCadastro) grdCadastro_->setDataSource(&dtsCadastro_);
}

}  // namespace qxs::config
