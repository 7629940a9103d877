/*
 * Edits the catalogue of database triggers and starts the actions that update, enable or disable
 * them. The list and the fields share one data source, so moving in the list changes the trigger
 * shown on the right. The set is loaded and bound once, at the end of the constructor, and the
 * destructor unbinds it. The buttons leave the work to the logic class and hold a wait cursor
 * meanwhile.
 */
#include "frm_cadastro_gatilhos.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "controles.h"
#include "utility/gui/cursor_espera.h"
#include "widgets/data_combo_box.h"
#include "widgets/data_edit.h"
#include "config/grade_lateral.h"
#include "widgets/column_fit.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"
#include "widgets/data_navigator.h"

namespace qxs::config {

// Builds every control first and loads afterwards, so the local pointers are still at hand for
// binding and no lookup by name is needed.
TfrmCadastroGatilhos::TfrmCadastroGatilhos(client::TdmConexaoQxSZK &conexao, QWidget *parent)
    : QWidget(parent), logica_(conexao) {
    setObjectName(QStringLiteral("frmCadastroGatilhos"));
    setWindowTitle(QStringLiteral("Cadastro de Gatilhos do Banco de Dados"));

    auto *grdGatilhos = nomeado(new widgets::DataGrid, "grdGatilhos");
    grdGatilhos->setColumns({{QStringLiteral("NOME"), QStringLiteral("Funções")},
                             {QStringLiteral("BANCO"), QStringLiteral("BD")}});
    grdGatilhos->setReadOnly(true);
    widgets::fitColumnWhole(*grdGatilhos, 0);  // the trigger's name
    larguraDasColunas(*grdGatilhos);
    auto *navGatilhos = nomeado(new widgets::DataNavigator, "navGatilhos");
    using Nav = widgets::DataNavigator;
    navGatilhos->setVisibleButtons(
        Nav::buttonSet({Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast, Nav::nbInsert, Nav::nbDelete,
                        Nav::nbEdit, Nav::nbPost, Nav::nbCancel}));
    auto *edtNome = nomeado(new widgets::DataEdit, "edtNome");
    edtNome->setDataField(QStringLiteral("NOME"));
    auto *cbxBanco = nomeado(new widgets::DataComboBox, "cbxBanco");
    cbxBanco->setItems({QStringLiteral("Oracle"), QStringLiteral("SQL Server"), QStringLiteral("Firebird")});
    // The stored values come from the logic's list and pair with the labels by position, so
    // `bancosDeGatilho()` must keep the order Oracle, SQL Server, Firebird; a change there needs
    // the same change in the labels above.
    cbxBanco->setValues(bancosDeGatilho());
    cbxBanco->setDataField(QStringLiteral("BANCO"));
    auto *memComando = nomeado(new widgets::DataMemo, "memComando");
    memComando->setDataField(QStringLiteral("COMANDO"));
    // Keeps the trigger text aligned and unwrapped, as source code is read.
    memComando->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memComando->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *btnAtualiza = nomeado(new QPushButton(QStringLiteral("Atualiza BD")), "btnAtualiza");
    auto *btnHabilita = nomeado(new QPushButton(QStringLiteral("Habilita Gatilhos")), "btnHabilita");
    auto *btnDesabilita = nomeado(new QPushButton(QStringLiteral("Desabilita Gatilhos")), "btnDesabilita");
    connect(btnAtualiza, &QPushButton::clicked, this, [this] {
        // Lives until the handler returns, so the wait cursor covers the whole update and goes
        // away on every way out, an exception included.
        const utility::gui::CursorEspera espera;
        logica_.btnAtualizaClick();
    });
    // Each button passes itself, because the shared handler has no other way to tell which one was
    // pressed.
    connect(btnHabilita, &QPushButton::clicked, this, [this, btnHabilita] { btnHabilitaClick(btnHabilita); });
    connect(btnDesabilita, &QPushButton::clicked, this,
            [this, btnDesabilita] { btnHabilitaClick(btnDesabilita); });

    auto *esquerda = new QWidget;
    auto *lista = new QVBoxLayout(esquerda);
    lista->addWidget(grdGatilhos);
    auto *direita = new QWidget;
    auto *ficha = new QFormLayout(direita);
    ficha->addRow(QStringLiteral("Gatilho"), edtNome);
    ficha->addRow(QStringLiteral("Banco de Dados"), cbxBanco);
    ficha->addRow(memComando);
    auto *divisor = new QSplitter;
    divisor->addWidget(esquerda);
    divisor->addWidget(direita);
    // The right side, index 1, takes the larger share of extra width, which benefits the creation
    // text.
    divisor->setStretchFactor(1, 2);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(navGatilhos);
    botoes->addStretch();
    botoes->addWidget(btnAtualiza);
    botoes->addWidget(btnHabilita);
    botoes->addWidget(btnDesabilita);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(divisor);
    principal->addLayout(botoes);

    // When the load fails the source simply has no set. The controls are bound to the source
    // either way, so the window still opens, with nothing to show.
    if (logica_.CarregaGatilhosCadastro()) dtsGatilhos_.setDataSet(logica_.cdsPvGatilhos.get());
    grdGatilhos->setDataSource(&dtsGatilhos_);
    navGatilhos->setDataSource(&dtsGatilhos_);
    edtNome->setDataSource(&dtsGatilhos_);
    cbxBanco->setDataSource(&dtsGatilhos_);
    memComando->setDataSource(&dtsGatilhos_);
}

// The controls are deleted by the base class after `dtsGatilhos_` is gone, so they have to let go
// of it here.
TfrmCadastroGatilhos::~TfrmCadastroGatilhos() {
    desligaControles(this);
    dtsGatilhos_.setDataSet(nullptr);
}

// Both switch buttons: the pressed one is told by its name.
void TfrmCadastroGatilhos::btnHabilitaClick(QObject *botao) {
    // The comparison gives true for `btnHabilita` and false for any other name, so `btnDesabilita`
    // means disable. Renaming the enable button without changing this text would make both buttons
    // disable.
    const utility::gui::CursorEspera espera;
    logica_.btnHabilitaClick(botao->objectName() == QLatin1String("btnHabilita"));
}

}  // namespace qxs::config
