/*
 * Builds the schedule, its exceptions, the day's agenda and that agenda's filter dialog in code
 * and ties their controls to data sets. Each of the three widget forms runs its logic's
 * `FormShow`, points its data source at a set and, once the layouts hold the controls, calls
 * `ligaControles` on itself. The destructors undo this: controls first, then the source, then
 * `FormClose`. The day's agenda asks for its filter while it is being constructed; the dialog and
 * `pedeFiltroAgDia` share the values through one `FiltroAgDiaLogica` object.
 */
#include "frm_agenda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "config/janelas_modais.h"
#include "controles.h"
#include "rtl/clock.h"
#include "widgets/data_combo_box.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"

namespace qxs::config {

namespace {

using Nav = widgets::DataNavigator;

// Names the window in the modal request; it is not the dialog's object name, which is
// `frmFiltroAgDia`.
const QString kJanelaFiltroAgDia = QStringLiteral("TfrmFiltroAgDia");

// A combo box over a set's PROCESSO chosen by DES_PROCESSO: the list of the processes' set.
widgets::DataComboBox *comboProcessos(dataset::ClientDataSet &processos, const char *nome) {
    // The rows are read once, when the form is built, so processes added later do not appear in an
    // open form. The walk moves the set's own cursor and leaves it at the end; an empty set gives
    // an empty list.
    auto *combo = nomeado(new widgets::DataComboBox, nome);
    QStringList descricoes;
    QStringList codigos;
    for (processos.first(); !processos.eof(); processos.next()) {
        descricoes << processos.field(QStringLiteral("DES_PROCESSO")).asString();
        codigos << processos.field(QStringLiteral("PROCESSO")).asString();
    }
    // The two lists run in parallel: position n of the descriptions belongs to position n of the
    // codes, so both must be filled in the same pass and the same order.
    combo->setItems(descricoes);
    combo->setValues(codigos);
    combo->setDataField(QStringLiteral("PROCESSO"));
    return combo;
}

// Gives an edit that knows its field but not yet its source; `ligaControles` supplies the source
// once the form is laid out. Both names must be plain Latin-1 text, as the column names are.
widgets::DataEdit *campo(const char *nome, const char *campoDoConjunto) {
    auto *edita = nomeado(new widgets::DataEdit, nome);
    edita->setDataField(QLatin1String(campoDoConjunto));
    return edita;
}

// The editing bar shared by the agenda and the exceptions. It leaves out the edit and refresh
// buttons, so neither form offers them.
Nav *navegadorEdicao(const char *nome) {
    auto *navegador = nomeado(new Nav, nome);
    navegador->setVisibleButtons(Nav::buttonSet({Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast,
                                                 Nav::nbInsert, Nav::nbDelete, Nav::nbPost, Nav::nbCancel}));
    return navegador;
}

}  // namespace

// `FormShow` has to come first because the rows of `motor.cdsProcesso` are read further down to
// fill the process combo. The sets belong to `motor`, which must outlive the form: the destructor
// still works with the logic built over it.
TfrmAgenda::TfrmAgenda(services::TdmSvColExp &motor, QWidget *parent) : QWidget(parent), logica_(motor) {
    setObjectName(QStringLiteral("frmAgenda"));
    setWindowTitle(QStringLiteral("Agenda de Processos"));
    logica_.FormShow();
    dtsAgenda_.setDataSet(&motor.cdsAgenda);

    // The grid only shows and selects rows; values are edited in the fields below it, which follow
    // the same data source.
    auto *grdAgenda = nomeado(new widgets::DataGrid, "grdAgenda");
    grdAgenda->setReadOnly(true);
    grdAgenda->setColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                           {QStringLiteral("PROCESSO"), QStringLiteral("Processo")},
                           {QStringLiteral("HORA_INICIAL"), QStringLiteral("Hora Inicial")},
                           {QStringLiteral("TIPO"), QStringLiteral("Tipo")},
                           {QStringLiteral("INTERVALO_MINUTOS"), QStringLiteral("Intervalo")},
                           {QStringLiteral("QUANTIDADE_EXECUCOES"), QStringLiteral("Qtde Execuções")}});
    auto *ficha = new QFormLayout;
    ficha->addRow(QStringLiteral("Código:"), campo("edtCodigo", "CODIGO"));
    ficha->addRow(QStringLiteral("Processo:"), comboProcessos(motor.cdsProcesso, "cbxProcesso"));
    ficha->addRow(QStringLiteral("Hora Inicial:"), campo("edtHoraInicial", "HORA_INICIAL"));
    auto *cbxTipo = nomeado(new widgets::DataComboBox, "cbxTipo");
    // Label and stored code pair up by position: choosing "Circular", the second item, stands for
    // "C" in TIPO, and a row with "F" shows as "Fixo".
    cbxTipo->setItems({QStringLiteral("Fixo"), QStringLiteral("Circular")});
    cbxTipo->setValues({QStringLiteral("F"), QStringLiteral("C")});
    cbxTipo->setDataField(QStringLiteral("TIPO"));
    ficha->addRow(QStringLiteral(" Tipo "), cbxTipo);
    ficha->addRow(QStringLiteral("Qtde Execuções:"), campo("edtQuantidadeExecucoes", "QUANTIDADE_EXECUCOES"));
    ficha->addRow(QStringLiteral("Intervalo:"), campo("edtIntervalo", "INTERVALO_MINUTOS"));
    auto *grpDias = nomeado(new QGroupBox(QStringLiteral(" Dias da Semana ")), "grpDias");
    auto *dias = new QHBoxLayout(grpDias);
    // Column and label for each weekday. The column is also the tail of the object name, as in
    // `ckbEXEC_DOM`. Labels go through `fromUtf8` because "Terça" and "Sábado" are not plain
    // ASCII.
    const std::pair<const char *, const char *> semana[] = {
        {"EXEC_DOM", "Domingo"}, {"EXEC_SEG", "Segunda"}, {"EXEC_TER", "Terça"}, {"EXEC_QUA", "Quarta"},
        {"EXEC_QUI", "Quinta"},  {"EXEC_SEX", "Sexta"},   {"EXEC_SAB", "Sábado"}};
    for (const auto &[coluna, dia] : semana) {
        auto *marca = new widgets::DataCheckBox;
        marca->setObjectName(QStringLiteral("ckb") + QLatin1String(coluna));
        marca->setText(QString::fromUtf8(dia));
        // Each day is its own column holding "S" or "N", so a process that runs on Monday and
        // Friday has "S" in EXEC_SEG and EXEC_SEX and "N" in the other five.
        marca->setValueChecked(QStringLiteral("S"));
        marca->setValueUnchecked(QStringLiteral("N"));
        marca->setDataField(QLatin1String(coluna));
        dias->addWidget(marca);
    }
    ficha->addRow(grpDias);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(navegadorEdicao("navAgenda"));
    principal->addWidget(grdAgenda, 1);
    principal->addLayout(ficha);
    // Must stay last: the controls are created without a parent and become descendants of the form
    // only when the layouts take them, and this call is given nothing but the form to find them
    // by.
    ligaControles(this, &dtsAgenda_);
}

// The unbinding is done in the body because the members, the data source among them, are destroyed
// before the QWidget base deletes the child controls. Left bound, the controls would outlive the
// source they point to.
TfrmAgenda::~TfrmAgenda() {
    desligaControles(this);
    dtsAgenda_.setDataSet(nullptr);
    logica_.FormClose();
}

// Follows the same sequence as `TfrmAgenda`, over `cdsExcAgenda`.
TfrmExcecoesAgenda::TfrmExcecoesAgenda(services::TdmSvColExp &motor, QWidget *parent)
    : QWidget(parent), logica_(motor) {
    setObjectName(QStringLiteral("frmExcecoesAgenda"));
    setWindowTitle(QStringLiteral("Exceções da Agenda de Processos"));
    logica_.FormShow();
    dtsExcecoes_.setDataSet(&motor.cdsExcAgenda);
    auto *grdExcecoes = nomeado(new widgets::DataGrid, "grdExcecoes");
    grdExcecoes->setReadOnly(true);
    grdExcecoes->setColumns({{QStringLiteral("DATA"), QStringLiteral("Data")},
                             {QStringLiteral("PROCESSO"), QStringLiteral("Processo")}});
    auto *memObservacoes = nomeado(new widgets::DataMemo, "memObservacoes");
    memObservacoes->setDataField(QStringLiteral("OBSERVACOES"));
    auto *ficha = new QFormLayout;
    ficha->addRow(QStringLiteral("Data:"), campo("edtData", "DATA"));
    // The list comes from `cdsProcComb`, not from `cdsProcesso` as in the agenda form, so filling
    // it does not move the cursor of the set used there.
    ficha->addRow(QStringLiteral("Processo:"), comboProcessos(motor.cdsProcComb, "cbxProcesso"));
    ficha->addRow(QStringLiteral("Observações:"), memObservacoes);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(navegadorEdicao("navExcecoes"));
    principal->addWidget(grdExcecoes, 1);
    principal->addLayout(ficha);
    ligaControles(this, &dtsExcecoes_);
}

// Same order as in `TfrmAgenda`, and for the same reason: the controls are deleted after
// `dtsExcecoes_`.
TfrmExcecoesAgenda::~TfrmExcecoesAgenda() {
    desligaControles(this);
    dtsExcecoes_.setDataSet(nullptr);
    logica_.FormClose();
}

// The dates are set before the query, so when the query fails the object is still usable: both
// dates are today and the process list is empty.
FiltroAgDiaLogica::FiltroAgDiaLogica(client::TdmConexaoQxSZK &conexao) {
    filtro.dataInicial = rtl::toQDateTime(rtl::date()).date();
    filtro.dataFinal = filtro.dataInicial;
    std::unique_ptr<dataset::ClientDataSet> lista;
    if (!conexao.RetornaDataset(
            lista, QStringLiteral("select PROCESSO, DES_PROCESSO from QXS_PROCESSOS order by DES_PROCESSO"),
            QString()))
        return;
    // Keeps the query's order by description; the pair is description first, code second, as the
    // dialog unpacks it.
    for (lista->first(); !lista->eof(); lista->next())
        processos.append({lista->field(QStringLiteral("DES_PROCESSO")).asString(),
                          lista->field(QStringLiteral("PROCESSO")).asString()});
}

// Shows the values held in `logica` and keeps a reference to it, so that object must outlive the
// dialog. Nothing is written back until OK is pressed.
TfrmFiltroAgDia::TfrmFiltroAgDia(FiltroAgDiaLogica &logica, QWidget *parent)
    : QDialog(parent), logica_(logica) {
    setObjectName(QStringLiteral("frmFiltroAgDia"));
    setWindowTitle(QStringLiteral("Selecione"));
    edtDataInicial_ = nomeado(new QDateEdit(logica.filtro.dataInicial), "edtDataInicial");
    edtDataFinal_ = nomeado(new QDateEdit(logica.filtro.dataFinal), "edtDataFinal");
    for (QDateEdit *d : {edtDataInicial_, edtDataFinal_}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    cbxProcesso_ = nomeado(new QComboBox, "cbxProcesso");
    // The text joins both parts, so "Carga" with code "12" reads "Carga - 12", while the code
    // alone is kept as the item's data for `btnOkClick`.
    for (const auto &[descricao, codigo] : logica.processos)
        cbxProcesso_->addItem(descricao + QStringLiteral(" - ") + codigo, codigo);
    // Qt selects the first item added to an empty combo box; without this reset, OK would filter
    // by the first process although the user chose none.
    cbxProcesso_->setCurrentIndex(-1);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    botoes->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancelar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // OK goes through `btnOkClick` rather than straight to `accept`, so the values are copied
    // before `exec` returns.
    connect(botoes, &QDialogButtonBox::accepted, this, [this] { btnOkClick(); });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *ficha = new QFormLayout(this);
    ficha->addRow(QStringLiteral("Data Inicial:"), edtDataInicial_);
    ficha->addRow(QStringLiteral("Data Final:"), edtDataFinal_);
    ficha->addRow(QStringLiteral("Processo:"), cbxProcesso_);
    ficha->addRow(botoes);
}

// With no process chosen the index is -1 and `sPbProcSel` becomes an empty string; otherwise it
// gets the code, not the visible text.
void TfrmFiltroAgDia::btnOkClick() {
    logica_.filtro.dataInicial = edtDataInicial_->date();
    logica_.filtro.dataFinal = edtDataFinal_->date();
    logica_.filtro.sPbProcSel =
        cbxProcesso_->currentIndex() >= 0 ? cbxProcesso_->currentData().toString() : QString();
    accept();
}

// `logica` lives on this stack frame and the callback holds it by reference, so the request must
// not be kept beyond this call.
std::optional<FiltroAgDia> pedeFiltroAgDia(client::TdmConexaoQxSZK &conexao) {
    FiltroAgDiaLogica logica(conexao);
    JanelaModal janela;
    janela.formulario = kJanelaFiltroAgDia;
    janela.titulo = QStringLiteral("Selecione");
    janela.logica = &logica;
    janela.abre = [&logica](QWidget *pai) {
        TfrmFiltroAgDia dialogo(logica, pai);
        return RespostaModal{dialogo.exec() == QDialog::Accepted, {}, 0};
    };
    // The answer tells only whether the dialog was accepted; the chosen values are read from
    // `logica`, where `btnOkClick` left them.
    if (!mostraModal(janela).aceita) return std::nullopt;
    return logica.filtro;
}

// The constructor blocks on the modal filter dialog, after the controls are built and before any
// data is bound to them.
TfrmAgendaDia::TfrmAgendaDia(client::TdmConexaoQxSZK &conexao, services::TdmSvColExp &motor, QWidget *parent)
    : QWidget(parent), logica_(motor) {
    setObjectName(QStringLiteral("frmAgendaDia"));
    setWindowTitle(QStringLiteral("Agenda Diária"));
    auto *grdAgDia = nomeado(new widgets::DataGrid, "grdAgDia");
    grdAgDia->setReadOnly(true);
    grdAgDia->setColumns({{QStringLiteral("DATAHORA"), QStringLiteral("Data/Hora")},
                          {QStringLiteral("PROCESSO"), QStringLiteral("Processo")},
                          {QStringLiteral("DES_PROCESSO"), QStringLiteral("Descrição do Processo")},
                          {QStringLiteral("STATUS"), QStringLiteral("Status")}});
    auto *navAgDia = nomeado(new Nav, "navAgDia");
    navAgDia->setVisibleButtons(
        Nav::buttonSet({Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast, Nav::nbRefresh}));
    // Refresh is answered by the logic's `Atualiza` and reported as false; the four move buttons
    // return true.
    navAgDia->beforeAction = [this](Nav::NavigateBtn botao) {
        if (botao != Nav::nbRefresh) return true;
        logica_.Atualiza();
        return false;
    };
    auto *btnFechar = nomeado(new QPushButton(QStringLiteral("Fechar")), "btnFechar");
    connect(btnFechar, &QPushButton::clicked, this, [this] { fechaFormulario(this); });
    auto *barra = new QHBoxLayout;
    barra->addWidget(navAgDia);
    barra->addStretch();
    barra->addWidget(btnFechar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(barra);
    principal->addWidget(grdAgDia, 1);

    // A cancelled dialog still reaches `FormShow`, as an empty optional. `cdsAgDia()` is asked for
    // its set only after that call.
    logica_.FormShow(pedeFiltroAgDia(conexao));
    dtsAgDia_.setDataSet(&logica_.cdsAgDia());
    ligaControles(this, &dtsAgDia_);
}

// Unbinds while `dtsAgDia_` and the logic's set still exist, then closes the logic.
TfrmAgendaDia::~TfrmAgendaDia() {
    desligaControles(this);
    dtsAgDia_.setDataSet(nullptr);
    logica_.FormClose();
}

}  // namespace qxs::config
