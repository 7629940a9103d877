/*
 * Shows the library of user functions as a list beside a code editor, both on the current row of
 * one data source. The logic class owns the set and may be asked to load it again, so a reload
 * follows a fixed cycle: post the pending edit, unbind the controls, detach the source, load, and
 * bind again through `liga`. The constructor enters that cycle at the load, since nothing is bound
 * yet.
 */
#include "frm_cadastro_funcoes.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "controles.h"
#include "config/grade_lateral.h"
#include "widgets/column_fit.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"

namespace qxs::config {

// Controls are named here because `liga` finds them by object name; they stay without a source
// until the last line.
TfrmCadastroFuncoes::TfrmCadastroFuncoes(client::TdmConexaoQxSZK &conexao, engine::TdmQxCModulos &modulos,
                                         QWidget *parent)
    : QWidget(parent), logica_(conexao, modulos) {
    setObjectName(QStringLiteral("frmCadastroFuncoes"));
    setWindowTitle(QStringLiteral("Cadastro de Funções Pascal"));

    auto *grdFuncoes = nomeado(new widgets::DataGrid, "grdFuncoes");
    grdFuncoes->setColumns({{QStringLiteral("NOME"), QStringLiteral("Função")}});
    grdFuncoes->setReadOnly(true);
    widgets::fitColumnWhole(*grdFuncoes, 0);  // the function's header
    larguraDasColunas(*grdFuncoes);
    auto *memComando = nomeado(new widgets::DataMemo, "memComando");
    memComando->setDataField(QStringLiteral("COMANDO"));
    // A fixed-pitch font and no wrapping keep the indentation aligned and each source line on one
    // line of the editor.
    memComando->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memComando->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *navFuncoes = nomeado(new widgets::DataNavigator, "navFuncoes");
    using Nav = widgets::DataNavigator;
    navFuncoes->setVisibleButtons(
        Nav::buttonSet({Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast, Nav::nbInsert, Nav::nbDelete,
                        Nav::nbEdit, Nav::nbPost, Nav::nbCancel}));
    auto *btnAtualiza = nomeado(new QPushButton(QStringLiteral("Atualiza")), "btnAtualiza");
    auto *btnValidaCodigo = nomeado(new QPushButton(QStringLiteral("Testar função")), "btnValidaCodigo");
    // "Atualiza": the pending edit is posted while the controls still hold it, then the list is read again.
    connect(btnAtualiza, &QPushButton::clicked, this, [this] {
        // When the post does not succeed, the handler stops before anything is unbound, so the
        // typed text stays in the controls and is not lost to the reload.
        if (!logica_.GravaPendente()) return;
        // No control may point at the set while it is loaded again; `liga` then fetches the
        // pointer anew, so a replaced set is picked up too.
        desligaControles(this);
        dtsFuncoes_.setDataSet(nullptr);
        logica_.CarregaFuncoes();
        liga();
    });
    connect(btnValidaCodigo, &QPushButton::clicked, this, [this] { logica_.btnValidaCodigoClick(); });

    auto *esquerda = new QWidget;
    auto *lista = new QVBoxLayout(esquerda);
    lista->addWidget(new QLabel(QStringLiteral("Funções")));
    lista->addWidget(grdFuncoes);
    auto *divisor = new QSplitter;
    divisor->addWidget(esquerda);
    divisor->addWidget(memComando);
    // Index 1 is the editor, which gets the larger share when the window grows.
    divisor->setStretchFactor(1, 2);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(navFuncoes);
    botoes->addStretch();
    botoes->addWidget(btnAtualiza);
    botoes->addWidget(btnValidaCodigo);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(divisor);
    principal->addLayout(botoes);

    logica_.CarregaFuncoes();
    liga();
}

// Done in the body because `dtsFuncoes_` and the logic's set are destroyed before the child
// controls are.
TfrmCadastroFuncoes::~TfrmCadastroFuncoes() {
    desligaControles(this);
    dtsFuncoes_.setDataSet(nullptr);
}

// Needs the controls already laid out under the form and the names used in the constructor:
// `findChild` gives null for an unknown name and the result is used directly. A new bound control
// has to be added here as well.
void TfrmCadastroFuncoes::liga() {
    dtsFuncoes_.setDataSet(logica_.cdsFuncoes.get());
    findChild<widgets::DataGrid *>(QStringLiteral("grdFuncoes"))->setDataSource(&dtsFuncoes_);
    findChild<widgets::DataNavigator *>(QStringLiteral("navFuncoes"))->setDataSource(&dtsFuncoes_);
    findChild<widgets::DataMemo *>(QStringLiteral("memComando"))->setDataSource(&dtsFuncoes_);
}

}  // namespace qxs::config
