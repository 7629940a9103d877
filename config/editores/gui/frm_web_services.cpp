/*
 * Builds the web-services window in code and keeps its controls attached to the sets that
 * LogicaWebServices hands out. The constructor creates the controls, installs two callbacks and
 * then calls FormShow. From then on solta detaches the current service's lists before the logic
 * replaces them, and liga attaches the new ones, refills the tree and sets the test buttons. Edits
 * reach the sets through the data sources, while node choices and button clicks go straight to the
 * logic.
 */
#include "frm_web_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "acao_segura.h"
#include "arvore_campos_view.h"
#include "troca_conjunto.h"
#include "utility/gui/nomeado.h"
#include "widgets/data_combo_box.h"
#include "config/grade_lateral.h"
#include "widgets/column_fit.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"
#include "widgets/data_navigator.h"

namespace qxs::config {

namespace {

using Nav = widgets::DataNavigator;

using utility::gui::nomeado;

}  // namespace

TfrmWebServices::TfrmWebServices(client::TdmConexaoQxSZK &conexao, QWidget *parent)
    : QWidget(parent), logica_(conexao) {
    setObjectName(QStringLiteral("frmWebServices"));
    setWindowTitle(QStringLiteral("WebServices"));

    auto *esquerda = new QWidget;
    auto *colunaWS = new QVBoxLayout(esquerda);
    grdWS_ = nomeado(new widgets::DataGrid, "grdWS");
    grdWS_->setColumns({{QStringLiteral("CODIGO_WS")}, {QStringLiteral("NOME_WS")}});
    widgets::fitColumnWhole(*grdWS_, 1);  // the service's name
    larguraDasColunas(*grdWS_);
    navWS_ = nomeado(new widgets::DataNavigator, "navWS");
    colunaWS->addWidget(grdWS_);
    colunaWS->addWidget(navWS_);

    pgcWS_ = nomeado(new QTabWidget, "pgcWS");
    auto *abaGrid = new QWidget;
    auto *colunaGrid = new QVBoxLayout(abaGrid);
    grdWSC_ = nomeado(new widgets::DataGrid, "grdWSC");
    grdWSC_->setColumns({{QStringLiteral("NOME_CLASSE")},
                         {QStringLiteral("NOME_CAMPO")},
                         {QStringLiteral("TIPO")},
                         {QStringLiteral("NIVEL")},
                         {QStringLiteral("TIPO_VALOR")}});
    navWSC_ = nomeado(new widgets::DataNavigator, "navWSC");
    // Neither an insert nor a delete button is in this set: from here a service's elements can be
    // browsed, edited, posted or cancelled, but not added or removed.
    navWSC_->setVisibleButtons(Nav::buttonSet(
        {Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast, Nav::nbEdit, Nav::nbPost, Nav::nbCancel}));
    cbxTipo_ = nomeado(new widgets::DataComboBox, "cbxTipo");
    // Captions and stored values pair up by position, "Unico" with U and "Array" with A, so both
    // lists must keep the same order and length.
    cbxTipo_->setItems({QStringLiteral("Unico"), QStringLiteral("Array")});
    cbxTipo_->setValues({QStringLiteral("U"), QStringLiteral("A")});
    // The combo and the memo bind to the data source, not to a set, so they need no place in the
    // control lists that solta and liga pass on.
    cbxTipo_->setDataSource(&dtsWSC_);
    cbxTipo_->setDataField(QStringLiteral("TIPO"));
    memDescricao_ = nomeado(new widgets::DataMemo, "memDescricao");
    memDescricao_->setDataSource(&dtsWSC_);
    memDescricao_->setDataField(QStringLiteral("DESCRICAO"));
    auto *linhaTipo = new QHBoxLayout;
    linhaTipo->addWidget(new QLabel(QStringLiteral("Tipo")));
    linhaTipo->addWidget(cbxTipo_);
    linhaTipo->addStretch();
    colunaGrid->addWidget(grdWSC_, 3);
    colunaGrid->addWidget(navWSC_);
    colunaGrid->addLayout(linhaTipo);
    colunaGrid->addWidget(new QLabel(QStringLiteral("Descrição")));
    colunaGrid->addWidget(memDescricao_, 1);
    pgcWS_->addTab(abaGrid, QStringLiteral(" Grid "));

    tvwCampos_ = nomeado(new ArvoreCamposView, "tvwCampos");
    pgcWS_->addTab(tvwCampos_, QStringLiteral(" TreeView "));
    // The tree has no data source: liga fills it through mostra, and a chosen node comes back only
    // as its id.
    connect(tvwCampos_, &ArvoreCamposView::noEscolhido, this,
            seguro([this](qint64 id) { logica_.dtsSaidaDataChange(id); }));

    auto *abaEndereco = new QWidget;
    auto *colunaEndereco = new QVBoxLayout(abaEndereco);
    grdWSDN_ = nomeado(new widgets::DataGrid, "grdWSDN");
    grdWSDN_->setColumns({{QStringLiteral("NUMERO_DN")},
                          {QStringLiteral("ENDERECOWEB")},
                          {QStringLiteral("TESTE"), {}, 0, true}});
    widgets::fitColumnWhole(*grdWSDN_, 1);  // the endpoint's address
    navWSDN_ = nomeado(new widgets::DataNavigator, "navWSDN");
    btnTeste_ = nomeado(new QPushButton(QStringLiteral("Testar")), "btnTeste");
    btnRetorno_ = nomeado(new QPushButton(QStringLiteral("Retorno Teste")), "btnRetorno");
    connect(btnTeste_, &QPushButton::clicked, this, seguro([this] { logica_.btnTesteClick(); }));
    connect(btnRetorno_, &QPushButton::clicked, this, seguro([this] { logica_.btnRetornoClick(); }));
    auto *linhaBotoes = new QHBoxLayout;
    linhaBotoes->addWidget(navWSDN_);
    linhaBotoes->addStretch();
    linhaBotoes->addWidget(btnTeste_);
    linhaBotoes->addWidget(btnRetorno_);
    colunaEndereco->addWidget(grdWSDN_);
    colunaEndereco->addLayout(linhaBotoes);
    pgcWS_->addTab(abaEndereco, QStringLiteral("Endereço"));

    auto *divisor = new QSplitter;
    divisor->addWidget(esquerda);
    divisor->addWidget(pgcWS_);
    // Index 1 is the tab widget. The left side keeps the default factor of 0, so extra width goes
    // to the tabs.
    divisor->setStretchFactor(1, 2);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(divisor);

    // Both callbacks must be set before FormShow, since liga is the only place that gives the data
    // sources a set. They also use controls created above, so this block stays last.
    logica_.antesDeTrocarListas = [this] { solta(); };
    logica_.listasTrocadas = [this] { liga(); };
    logica_.FormShow();
}

TfrmWebServices::~TfrmWebServices() {
    // The callbacks capture this window, so they are cleared before FormClose could call them
    // during destruction.
    logica_.antesDeTrocarListas = nullptr;
    logica_.listasTrocadas = nullptr;
    solta();
    // solta leaves the services' list attached, so it is let go here, before FormClose, and no
    // control still points to a set by then.
    trocaConjunto(dtsWS_, nullptr, {grdWS_}, {navWS_});
    logica_.FormClose();
}

void TfrmWebServices::solta() {
    // The services' list is read once, at the show: only the current one's lists are replaced.
    trocaConjunto(dtsWSC_, nullptr, {grdWSC_}, {navWSC_});
    trocaConjunto(dtsWSDN_, nullptr, {grdWSDN_}, {navWSDN_});
}

void TfrmWebServices::liga() {
    // The first call finds no set here and attaches the list; later calls see the same pointer and
    // leave the services' grid alone.
    if (dtsWS_.dataSet() != logica_.cdsPvWS()) trocaConjunto(dtsWS_, logica_.cdsPvWS(), {grdWS_}, {navWS_});
    trocaConjunto(dtsWSC_, logica_.cdsPvWSC(), {grdWSC_}, {navWSC_});
    trocaConjunto(dtsWSDN_, logica_.cdsPvWSDN(), {grdWSDN_}, {navWSDN_});
    tvwCampos_->mostra(logica_.arvore());
    // The condition is that the set exists, not that it has rows: an empty endpoint list still
    // leaves both buttons enabled.
    btnTeste_->setEnabled(logica_.cdsPvWSDN() != nullptr);
    btnRetorno_->setEnabled(logica_.cdsPvWSDN() != nullptr);
}

}  // namespace qxs::config
