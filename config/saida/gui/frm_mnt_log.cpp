/*
 * Searches the service log by a filter and shows the rows found, one at a time, with their XML
 * documents. Changes in the filter controls switch the search button on or off; a search passes
 * `filtro()` to the logic, which holds the resulting set. The result grid and the maintenance tab
 * share `dtsLog_`, so the row selected in one is the row shown in the other. Search and resend
 * unbind both before calling the logic and bind them again with `liga`. The XML views and the
 * sending status are not bound to fields: `tabManutencaoShow` fills them.
 */
#include "frm_mnt_log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/xml_view.h"
#include "controles.h"
#include "filtro_campos.h"
#include "utility/gui/cursor_espera.h"
#include "widgets/data_combo_box.h"
#include "widgets/data_edit.h"
#include "widgets/column_fit.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"
#include "widgets/radio_group.h"

namespace qxs::config {

namespace {

// Labels and codes pair up by position, here and in the two lists below: "Não lido" is index 1 and
// so is "N". Adding or moving an entry in one list requires the same in its partner.
const QStringList kStatusLog = {QStringLiteral("Lido"), QStringLiteral("Não lido")};
const QStringList kValoresStatusLog = {QStringLiteral("L"), QStringLiteral("N")};
const QStringList kStatusEnvio = {QStringLiteral("Erro"), QStringLiteral("Enviado com sucesso"),
                                  QStringLiteral("Reenviado")};
// Read in the other direction, from code to position: "E" gives 0, "S" gives 1 and "R" gives 2,
// the radio button to mark.
const QStringList kValoresStatusEnvio = {QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("R")};

}  // namespace

// The order matters: `criaFiltro` creates the members used further down, the service list is
// filled next, and the filter's signals are connected last, so filling it does not call
// `EdtConsultaChange`.
TfrmMntLog::TfrmMntLog(client::TdmConexaoQxSZK &conexao, QWidget *parent)
    : QWidget(parent), logica_(conexao) {
    setObjectName(QStringLiteral("frmMntLog"));
    setWindowTitle(QStringLiteral("Log de Serviços"));

    pgcLog_ = nomeado(new QTabWidget, "pgcLog");
    auto *tabConsulta = nomeado(new QWidget, "tabConsulta");
    pgcConsulta_ = nomeado(new QTabWidget, "pgcConsulta");
    tabFiltro_ = nomeado(new QWidget, "tabFiltro");
    criaFiltro(tabFiltro_);
    auto *tabResultado = nomeado(new QWidget, "tabResultado");
    grdResultado_ = nomeado(new widgets::DataGrid, "grdResultado");
    grdResultado_->setReadOnly(true);
    grdResultado_->setColumns({{QStringLiteral("ID_SERVICO"), QStringLiteral("Serviço")},
                               {QStringLiteral("ID_REGISTRO"), QStringLiteral("ID Registro")},
                               {QStringLiteral("NOME_REGISTRO"), QStringLiteral("Nome Registro")},
                               {QStringLiteral("TIPO_SERVICO"), QStringLiteral("Tipo de serviço")},
                               {QStringLiteral("NUMERO_DN"), QStringLiteral("Número DN")},
                               {QStringLiteral("DATA_HORA"), QStringLiteral("Data/Hora")},
                               {QStringLiteral("STATUS"), QStringLiteral("Status")},
                               {QStringLiteral("ID_COMANDO"), QStringLiteral("ID Comando")},
                               {QStringLiteral("ID_DMS"), QStringLiteral("ID DMS")}});
    widgets::fitColumnWhole(*grdResultado_, 0);  // the service's name
    // The grid is read-only, so a double click is free to open the row in the maintenance tab.
    connect(grdResultado_, &QAbstractItemView::doubleClicked, this, [this] { grdResultadoDblClick(); });
    (new QVBoxLayout(tabResultado))->addWidget(grdResultado_);
    pgcConsulta_->addTab(tabFiltro_, QStringLiteral("Filtr&o "));
    pgcConsulta_->addTab(tabResultado, QStringLiteral(" &Resultado "));

    btnProcurar_ = nomeado(new QPushButton(QStringLiteral("&Procurar")), "btnProcurar");
    // The filter starts empty; `EdtConsultaChange` enables the button once a control holds a
    // value.
    btnProcurar_->setEnabled(false);
    auto *btnLimpar = nomeado(new QPushButton(QStringLiteral("&Limpar")), "btnLimpar");
    auto *btnFecharCon = nomeado(new QPushButton(QStringLiteral("&Fechar")), "btnFecharCon");
    connect(btnProcurar_, &QPushButton::clicked, this, [this] { btnProcurarClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnFecharCon, &QPushButton::clicked, this, [this] { fechaFormulario(this); });
    auto *colunaConsulta = new QVBoxLayout(tabConsulta);
    colunaConsulta->addWidget(pgcConsulta_);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {btnProcurar_, btnLimpar, btnFecharCon}) botoes->addWidget(b);
    botoes->addStretch();
    colunaConsulta->addLayout(botoes);

    tabManutencao_ = nomeado(new QWidget, "tabManutencao");
    criaManutencao(tabManutencao_);
    pgcLog_->addTab(tabConsulta, QStringLiteral(" &Consulta "));
    pgcLog_->addTab(tabManutencao_, QStringLiteral(" &Manutenção "));
    // Connected after both tabs are added, because adding the first one already changes the
    // current tab. The page is compared by widget, not by number, so the tabs can be reordered.
    connect(pgcLog_, &QTabWidget::currentChanged, this, [this](int aba) {
        if (pgcLog_->widget(aba) == tabManutencao_) tabManutencaoShow();
    });
    (new QVBoxLayout(this))->addWidget(pgcLog_);

    // FormCreate: the service names.
    if (logica_.CarregaServicos()) {
        // Reached only when the load succeeds; otherwise the combo box stays empty, but a name can
        // still be typed because it is editable.
        dataset::ClientDataSet &servicos = *logica_.cdsPvServico;
        for (servicos.first(); !servicos.eof(); servicos.next())
            cbxServico_->addItem(servicos.field(QStringLiteral("NOME")).asString().trimmed());
    }
    // Adding the first item selects it. Without this reset the form would open with a service
    // already chosen.
    cbxServico_->setCurrentIndex(-1);
    // The search is recursive, so it also meets the line edits inside the editable combo box and
    // the date fields. One change may therefore call the handler more than once, which only
    // repeats the same test. New controls of these kinds in the tab are connected without further
    // code.
    for (QWidget *w : tabFiltro_->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLineEdit *>(w))
            connect(l, &QLineEdit::textChanged, this, [this] { EdtConsultaChange(); });
        if (auto *d = qobject_cast<QDateEdit *>(w))
            connect(d, &QDateEdit::dateChanged, this, [this] { EdtConsultaChange(); });
        // The common base class covers the check box as well as the radio buttons.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            connect(b, &QAbstractButton::toggled, this, [this] { EdtConsultaChange(); });
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            // Both signals are needed: typed text can change without a change of index, and an
            // index can change without typing.
            connect(c, &QComboBox::currentIndexChanged, this, [this] { EdtConsultaChange(); });
            connect(c, &QComboBox::editTextChanged, this, [this] { EdtConsultaChange(); });
        }
    }
}

// The lambdas were connected with the form as context object, so disconnecting each control from
// `this` removes them. It happens first, since the steps that follow can themselves stir the
// controls.
TfrmMntLog::~TfrmMntLog() {
    // The filter controls may still signal while the window goes (a combo box losing the focus): not to this
    // form any more.
    for (QObject *controle : tabFiltro_->findChildren<QObject *>())
        QObject::disconnect(controle, nullptr, this, nullptr);
    // Done before the members go: the child controls are deleted later, by the base class, when
    // `dtsLog_` no longer exists.
    desligaControles(this);
    dtsLog_.setDataSet(nullptr);
}

// Only creates and lays out the controls; the constructor connects them. Everything that should
// count as a filter must be placed under `aba`, because testing and clearing both walk that
// container.
void TfrmMntLog::criaFiltro(QWidget *aba) {
    cbxServico_ = nomeado(new QComboBox, "cbxServico");
    cbxServico_->setEditable(true);
    edtDataInicial_ = nomeado(novoCampoData(), "edtDataInicial");
    edtDataFinal_ = nomeado(novoCampoData(), "edtDataFinal");
    rgpStatus_ = nomeado(new widgets::RadioGroup, "rgpStatus");
    rgpStatus_->setTitle(QStringLiteral("Status"));
    rgpStatus_->setItems(kStatusLog);
    edtIdDms_ = nomeado(new QLineEdit, "edtIdDms");
    edtIdRegistro_ = nomeado(new QLineEdit, "edtIdRegistro");
    ckbSomenteErro_ = nomeado(new QCheckBox(QStringLiteral("Somente logs com erro")), "ckbSomenteErro");
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(edtDataInicial_);
    periodo->addWidget(new QLabel(QStringLiteral("até")));
    periodo->addWidget(edtDataFinal_);
    auto *ficha = new QFormLayout(aba);
    ficha->addRow(QStringLiteral("Serviço"), cbxServico_);
    ficha->addRow(QStringLiteral("Data/Hora"), periodo);
    ficha->addRow(rgpStatus_);
    ficha->addRow(QStringLiteral("ID DMS"), edtIdDms_);
    ficha->addRow(QStringLiteral("ID Registro"), edtIdRegistro_);
    ficha->addRow(ckbSomenteErro_);
}

namespace {
// The width of the maintenance tab's fields, in average characters.
constexpr int kLarguraCampoManutencao = 45;
}  // namespace

// Here only STATUS can be changed by the user: the edits and the complement are read-only, and the
// service type and sending status are disabled. Binding waits for `liga`, after a search or a
// resend.
void TfrmMntLog::criaManutencao(QWidget *aba) {
    auto *ficha = new QFormLayout;
    const std::pair<const char *, const char *> campos[] = {{"ID_SERVICO", "Serviço"},
                                                            {"ID_REGISTRO", "ID Registro"},
                                                            {"NOME_REGISTRO", "Nome Registro"},
                                                            {"NUMERO_DN", "Número DN"},
                                                            {"DATA_HORA", "Data/Hora"},
                                                            {"ID_COMANDO", "ID Comando"},
                                                            {"ID_DMS", "ID DMS"},
                                                            {"CONVERSATION_ID", "ID de Conversação"},
                                                            {"ENVIO_MANUAL", "Envio Manual"}};
    // The column name serves both the field and the object name, as in `edtID_DMS`; labels are
    // UTF-8 because of their accents.
    for (const auto &[campo, rotulo] : campos) {
        auto *edita = new widgets::DataEdit;
        edita->setObjectName(QStringLiteral("edt") + QLatin1String(campo));
        edita->setDataField(QLatin1String(campo));
        edita->setReadOnly(true);
        // Room for a service's name or a conversation id whole, in characters of the field's font.
        edita->setMinimumWidth(kLarguraCampoManutencao * edita->fontMetrics().averageCharWidth());
        ficha->addRow(QString::fromUtf8(rotulo), edita);
    }
    auto *cbxTipoServico = nomeado(new widgets::DataComboBox, "cbxTipoServico");
    cbxTipoServico->setItems(
        {QStringLiteral("Consumidor de webservice"), QStringLiteral("WebService que é consumido")});
    cbxTipoServico->setValues({QStringLiteral("C"), QStringLiteral("W")});
    cbxTipoServico->setDataField(QStringLiteral("TIPO_SERVICO"));
    cbxTipoServico->setEnabled(false);
    ficha->addRow(QStringLiteral("Tipo de serviço"), cbxTipoServico);
    auto *cbxStatusLog = nomeado(new widgets::DataComboBox, "cbxStatusLog");
    cbxStatusLog->setItems(kStatusLog);
    cbxStatusLog->setValues(kValoresStatusLog);
    cbxStatusLog->setDataField(QStringLiteral("STATUS"));
    ficha->addRow(QStringLiteral("Status"), cbxStatusLog);
    // Has no data field: the status belongs to the row's command, not to the log row, so it is set
    // by hand on each row shown.
    rgpStatusEnvio_ = nomeado(new widgets::RadioGroup, "rgpStatusEnvio");
    rgpStatusEnvio_->setTitle(QStringLiteral("Status Envio"));
    rgpStatusEnvio_->setItems(kStatusEnvio);
    rgpStatusEnvio_->setEnabled(false);
    ficha->addRow(rgpStatusEnvio_);

    auto *pgcDocumentos = nomeado(new QTabWidget, "pgcDocumentos");
    auto *memComplemento = nomeado(new widgets::DataMemo, "memComplemento");
    memComplemento->setDataField(QStringLiteral("COMPLEMENTO"));
    memComplemento->setReadOnly(true);
    // Like the sending status, the two viewers do not follow the data source and keep their text
    // until `tabManutencaoShow` replaces it.
    xmlEnviado_ = nomeado(new XmlView, "xmlEnviado");
    xmlRecebido_ = nomeado(new XmlView, "xmlRecebido");
    pgcDocumentos->addTab(memComplemento, QStringLiteral("Complemento"));
    pgcDocumentos->addTab(xmlEnviado_, QStringLiteral("XML Enviado"));
    pgcDocumentos->addTab(xmlRecebido_, QStringLiteral("XML Recebido"));

    auto *navManutencao = nomeado(new widgets::DataNavigator, "navManutencao");
    using Nav = widgets::DataNavigator;
    navManutencao->setVisibleButtons(
        Nav::buttonSet({Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast, Nav::nbDelete, Nav::nbEdit,
                        Nav::nbPost, Nav::nbCancel}));
    // navManutencaoClick: a delete or a post is written to QXS_LOG; a move shows the new row.
    navManutencao->afterAction = [this](Nav::NavigateBtn botao) {
        // Edits and deletions reach the set first, through the navigator; this call then has the
        // logic write them.
        if (botao == Nav::nbDelete || botao == Nav::nbPost) logica_.navManutencaoGrava();
        // Relies on the move buttons standing first in the enumeration, up to `nbLast`. Without
        // this call the fields would follow the move while the XML views still showed the previous
        // row.
        if (botao <= Nav::nbLast) tabManutencaoShow();
    };
    auto *btnReenvia = nomeado(new QPushButton(QStringLiteral("Reenvia")), "btnReenvia");
    connect(btnReenvia, &QPushButton::clicked, this, [this] { btnReenviaClick(); });
    auto *btnFecharMan = nomeado(new QPushButton(QStringLiteral("&Fechar")), "btnFecharMan");
    connect(btnFecharMan, &QPushButton::clicked, this, [this] { fechaFormulario(this); });

    auto *grpLimpeza = nomeado(new QGroupBox(QStringLiteral("Limpeza do Log")), "grpLimpeza");
    // These dates lie outside the filter tab, so they neither enable the search nor are emptied by
    // the filter's clear button.
    edtLimpezaInicial_ = nomeado(novoCampoData(), "edtLimpezaInicial");
    edtLimpezaFinal_ = nomeado(novoCampoData(), "edtLimpezaFinal");
    auto *btnExcluir = nomeado(new QPushButton(QStringLiteral("Limpar")), "btnExcluir");
    connect(btnExcluir, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
    auto *limpeza = new QHBoxLayout(grpLimpeza);
    limpeza->addWidget(new QLabel(QStringLiteral("Período de Limpeza")));
    limpeza->addWidget(edtLimpezaInicial_);
    limpeza->addWidget(new QLabel(QStringLiteral("até")));
    limpeza->addWidget(edtLimpezaFinal_);
    limpeza->addWidget(btnExcluir);

    auto *barra = new QHBoxLayout;
    barra->addWidget(navManutencao);
    barra->addStretch();
    barra->addWidget(btnReenvia);
    barra->addWidget(btnFecharMan);
    auto *topo = new QHBoxLayout;
    // The fields take one part of the extra width and the documents two.
    topo->addLayout(ficha, 1);
    topo->addWidget(pgcDocumentos, 2);
    auto *coluna = new QVBoxLayout(aba);
    coluna->addLayout(topo, 1);
    coluna->addLayout(barra);
    coluna->addWidget(grpLimpeza);
}

// The values are given by position, so their order must match the fields of `FiltroLog`. An unset
// date goes as an invalid date. With no status marked the index is -1 and an empty string is
// passed; "Lido", index 0, passes "L".
FiltroLog TfrmMntLog::filtro() const {
    const int status = rgpStatus_->itemIndex();
    return {cbxServico_->currentText(),  dataDoCampo(edtDataInicial_),
            dataDoCampo(edtDataFinal_),  status >= 0 ? kValoresStatusLog.value(status) : QString(),
            edtIdDms_->text(),           edtIdRegistro_->text(),
            ckbSomenteErro_->isChecked()};
}

void TfrmMntLog::EdtConsultaChange() {
    // Tests the whole tab again on each change, so clearing the last filled control disables the
    // button.
    btnProcurar_->setEnabled(ExisteFiltro(tabFiltro_));
}

void TfrmMntLog::btnProcurarClick() {
    // Declared outside the block because the count is still needed after the wait cursor has been
    // released.
    int linhas = 0;
    {
        const utility::gui::CursorEspera espera;
        // Grid, fields and source let go of the old set before the logic searches, as the search
        // may replace it.
        desligaControles(tabManutencao_);
        grdResultado_->setDataSource(nullptr);
        dtsLog_.setDataSet(nullptr);
        linhas = logica_.btnProcurarClick(filtro());
        // Binds before the count is looked at, so the controls are connected again even when no
        // row was found.
        liga();
    }
    if (linhas == 0) return;
    // The grid's parent is the result page, because the layout of that page adopted it.
    pgcConsulta_->setCurrentWidget(grdResultado_->parentWidget());
    // A single row is opened at once; the tab change then calls `tabManutencaoShow`. With several
    // rows the user stays on the result list to choose.
    if (linhas == 1) pgcLog_->setCurrentWidget(tabManutencao_);
}

// Puts the form back to its starting state, with the search disabled and the focus on the service
// for a new filter.
void TfrmMntLog::btnLimparClick() {
    LimpaCampos(tabFiltro_);
    btnProcurar_->setEnabled(false);
    cbxServico_->setFocus();
}

void TfrmMntLog::grdResultadoDblClick() {
    // Does nothing before the first set exists or when it has no rows, since there would be no
    // record to show.
    if (logica_.cdsPvLog && !logica_.cdsPvLog->isEmpty()) pgcLog_->setCurrentWidget(tabManutencao_);
}

// The current row's documents in the viewer's text view (nothing is rendered or written to a file; a null
// document shows an empty view) and its command's status.
void TfrmMntLog::tabManutencaoShow() {
    // Without a result, both viewers get an empty text and no status is marked, so nothing from
    // the previous row remains.
    const auto documentos = logica_.tabManutencaoShow();
    xmlEnviado_->mostra(documentoDeTexto(documentos ? documentos->enviado : QString()));
    xmlRecebido_->mostra(documentoDeTexto(documentos ? documentos->recebido : QString()));
    // `indexOf` gives -1 for a code outside the list, which leaves the group unmarked just as a
    // missing result does.
    rgpStatusEnvio_->setItemIndex(documentos ? int(kValoresStatusEnvio.indexOf(documentos->statusComando))
                                             : -1);
}

// Uses the same unbinding as a search, since the logic works on the set behind these controls.
void TfrmMntLog::btnReenviaClick() {
    desligaControles(tabManutencao_);
    grdResultado_->setDataSource(nullptr);
    dtsLog_.setDataSet(nullptr);
    logica_.btnReenviaClick();
    liga();
    // Needed because the maintenance tab is already open: no tab change occurs to refresh the
    // documents and the sending status.
    tabManutencaoShow();
}

// Takes its period from the cleanup fields, not from the filter; a field left empty is passed as
// an invalid date.
void TfrmMntLog::btnExcluirClick() {
    const utility::gui::CursorEspera espera;
    logica_.btnExcluirClick(dataDoCampo(edtLimpezaInicial_), dataDoCampo(edtLimpezaFinal_));
}

// Counterpart of the unbinding in search and resend. With no set the source is left empty and the
// controls stay unbound, so it can be called whatever the outcome of the logic's work.
void TfrmMntLog::liga() {
    dtsLog_.setDataSet(logica_.cdsPvLog.get());
    if (!logica_.cdsPvLog) return;
    grdResultado_->setDataSource(&dtsLog_);
    ligaControles(tabManutencao_, &dtsLog_);
}

}  // namespace qxs::config
