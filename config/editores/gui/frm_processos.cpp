/*
 * Builds the process editor's window, one method per tab, and keeps its controls in step with the
 * data module's sets. The module's sets are attached to their sources in the constructor, while
 * the sets that the logic replaces come and go through solta() and liga(). The choices of web
 * service, database and mapped field and the password have no data binding: listeners on
 * cdsRegistro and cdsCampo run mostraRegistro() and mostraCampo() to fill them, and the user's
 * changes go back through escreve(). The flag mostrando_ marks the filling, and desliga() undoes
 * every hook and listener before the window goes.
 */
#include "frm_processos.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "acao_segura.h"
#include "arvore_campos_view.h"
#include "services/sv_col_exp.h"
#include "troca_conjunto.h"
#include "utility/gui/nomeado.h"
#include "widgets/data_combo_box.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"
#include "widgets/column_fit.h"
#include "widgets/data_memo.h"
#include "widgets/data_navigator.h"
#include "widgets/radio_group.h"

namespace qxs::config {

namespace {

// The position in this list is the link to kLetrasBanco, so the two must change together: item 1,
// Informix, is stored as "I", and a stored "F" is found at 2 and selects Firebird.
const QStringList kBancos = {QStringLiteral("Oracle"), QStringLiteral("Informix"), QStringLiteral("Firebird"),
                             QStringLiteral("SQL Server")};
const QString kLetrasBanco = QStringLiteral("OIFS");

const QString kNotaListener = QStringLiteral(
    "O SQL deve retornar no mínimo uma coluna chamada complemento e deve retornar também empresa e revenda, "
    "que "
    "servem para localizar os usuários que recebem as mensagens.");
const QString kNotaUpdate = QStringLiteral(
    "Os parâmetros são escritos com dois pontos à frente e têm os nomes das colunas do SQL do listener.");

using utility::gui::nomeado;

// Texts typed in upper case.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Qt passes the text by reference, so it can be rewritten in place: "abc" turns into "ABC" and
    // is accepted. No input is refused, so this changes the case and checks nothing else.
    State validate(QString &texto, int &) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

// largura is the longest text in characters, not a width on the screen; 0 leaves the edit's own
// limit in place. The validator is a child of the edit and is deleted with it.
widgets::DataEdit *campo(dataset::DataSource &fonte, const char *nome, const char *coluna, int largura = 0,
                         bool maiusculas = false) {
    auto *edit = nomeado(new widgets::DataEdit, nome);
    if (largura > 0) edit->setMaxLength(largura);
    if (maiusculas) edit->setValidator(new Maiusculas(edit));
    edit->setDataSource(&fonte);
    edit->setDataField(QLatin1String(coluna));
    return edit;
}

widgets::DataMemo *memo(dataset::DataSource &fonte, const char *nome, const char *coluna) {
    auto *m = nomeado(new widgets::DataMemo, nome);
    m->setDataSource(&fonte);
    m->setDataField(QLatin1String(coluna));
    return m;
}

// The two lists run in parallel, the shown text in itens and the stored value in valores, so an
// entry added to one needs its partner at the same position in the other.
widgets::DataComboBox *lista(dataset::DataSource &fonte, const char *nome, const char *coluna,
                             const QStringList &itens, const QStringList &valores) {
    auto *c = nomeado(new widgets::DataComboBox, nome);
    c->setItems(itens);
    c->setValues(valores);
    c->setDataSource(&fonte);
    c->setDataField(QLatin1String(coluna));
    return c;
}

// Called without columns for the grids whose set has no column list fixed here, such as the query
// results.
widgets::DataGrid *grade(const char *nome, const QList<dataset::GridColumn> &colunas = {}) {
    auto *g = nomeado(new widgets::DataGrid, nome);
    g->setColumns(colunas);
    return g;
}

QPushButton *botao(const QString &legenda, const char *nome) {
    return nomeado(new QPushButton(legenda), nome);
}

// The layout makes the controls children of the returned widget, which then owns them. Callers
// cast the layout back to QVBoxLayout to add more below, so its type is part of what this function
// promises.
QWidget *coluna(std::initializer_list<QWidget *> controles) {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    for (QWidget *c : controles) l->addWidget(c);
    return w;
}

// The margins are zero so that the row lines up with the controls above it in a column; the
// stretch at the end keeps the buttons together on the left.
QWidget *linha(std::initializer_list<QWidget *> controles) {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *c : controles) l->addWidget(c);
    l->addStretch();
    return w;
}

// Writes a value into the current row of the set, putting it into edit first.
void escreve(dataset::ClientDataSet &cds, const QString &coluna, const db::Value &valor) {
    // An empty set in Browse has no row to write to, but an empty set that is inserting does, so
    // emptiness alone is not enough to give up. A closed set is passed over silently.
    if (!cds.isActive() || (cds.isEmpty() && cds.state() == dataset::DataSetState::Browse)) return;
    // A row already being edited or inserted is left in its state, so its pending changes stay
    // with it.
    if (cds.state() == dataset::DataSetState::Browse) cds.edit();
    cds.field(coluna).setValue(valor);
}

}  // namespace

// The order of the steps matters: the sources get their sets, the tabs create the controls, the
// hooks and listeners are set, and only then does FormShow() run, so that whatever it reports
// finds controls to fill.
TfrmProcessos::TfrmProcessos(services::TdmSvColExp &modulo, QWidget *parent)
    : QWidget(parent), logica_(modulo), modulo_(modulo) {
    setObjectName(QStringLiteral("frmProcessos"));
    setWindowTitle(QStringLiteral("Manutenção Processos"));
    // These sets belong to the module and stay attached while the window lives. The trigger lists
    // and the free SQL result are missing here because liga() attaches them.
    dtsProcesso_.setDataSet(&modulo.cdsProcesso);
    dtsRegistro_.setDataSet(&modulo.cdsRegistro);
    dtsCampo_.setDataSet(&modulo.cdsCampo);
    dtsOrigem_.setDataSet(&modulo.cdsOrigem);
    dtsParam_.setDataSet(&modulo.cdsParam);
    dtsSAPEnvio_.setDataSet(&modulo.cdsSAPEnvio);
    dtsSAPRetorno_.setDataSet(&modulo.cdsSAPRetorno);

    pgcProcessos_ = nomeado(new QTabWidget, "pgcProcessos");
    pgcProcessos_->addTab(abaProcessos(), QStringLiteral(" Processos "));
    pgcProcessos_->addTab(abaRegistros(), QStringLiteral(" Registros "));
    pgcProcessos_->addTab(abaCampos(), QStringLiteral(" Campos "));
    pgcProcessos_->addTab(abaAuxiliares(), QStringLiteral(" Tabelas Auxiliares "));
    pgcProcessos_->addTab(abaGatilhos(), QStringLiteral("Gatilhos"));

    auto *btnMemoria = botao(QStringLiteral("Ver Memória"), "btnMemoria");
    auto *btnFechar = botao(QStringLiteral("Fechar"), "btnFechar");
    btnFechar->setToolTip(QStringLiteral("Encerra programa"));
    connect(btnMemoria, &QPushButton::clicked, this, seguro([this] { logica_.btnMemoriaClick(); }));
    connect(btnFechar, &QPushButton::clicked, this, seguro([this] {
                // In an MDI area the parent is the sub-window frame, and closing the frame takes
                // this widget with it. Opened on its own, the window closes itself.
                if (auto *janela = qobject_cast<QMdiSubWindow *>(parentWidget()))
                    janela->close();
                else
                    close();
            }));
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(pgcProcessos_);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(btnMemoria);
    rodape->addStretch();
    rodape->addWidget(btnFechar);
    principal->addLayout(rodape);

    // The logic holds no widgets and reaches the window through these three hooks: one before its
    // lists change, one after, and one when the tree's nodes are ready to be drawn.
    logica_.antesDeTrocarListas = [this] { solta(); };
    logica_.listasTrocadas = [this] { liga(); };
    logica_.arvoreMontada = [this] { tvwCampos_->mostra(logica_.arvore()); };
    ouvinteRegistro_ = modulo.cdsRegistro.addDataListener([this](dataset::DataEvent evento, int campo) {
        // An event that names a field, with campo at 0 or above, is passed over, so a change to
        // field 3 does not refill the combos and the password while the user is still working on
        // the row.
        if (evento != dataset::DataEvent::UpdateRecord && campo < 0) mostraRegistro();
    });
    ouvinteCampo_ = modulo.cdsCampo.addDataListener([this](dataset::DataEvent evento, int campo) {
        if (evento != dataset::DataEvent::UpdateRecord && campo < 0) mostraCampo();
    });
    // When a constructor throws, the object's destructor does not run, so the detaching that the
    // destructor would do has to happen here before the exception goes on to the caller.
    try {
        logica_.FormShow();
    } catch (...) {
        // The controls let go of the sets before they go.
        desliga();
        throw;
    }
    // The web services by name, for the record's choice.
    for (int i = 0; i < modulo.cdsWS.recordCount(); ++i)
        cbxWebService_->addItem(
            modulo.cdsWS.valueAt(i, dataset::fieldIndex(modulo.cdsWS.fieldDefs(), QStringLiteral("NOME_WS")))
                .toString(),
            QVariant::fromValue(
                modulo.cdsWS
                    .valueAt(i, dataset::fieldIndex(modulo.cdsWS.fieldDefs(), QStringLiteral("CODIGO_WS")))
                    .toInt()));
    // A record reported during FormShow() met a web service combo without items, where no code can
    // be found. With the list filled, the record is shown again so that its choice appears.
    mostraRegistro();
    pgcProcessos_->setCurrentIndex(0);
}

// desliga() comes first, so that what FormClose() does to the sets no longer reaches the controls.
TfrmProcessos::~TfrmProcessos() {
    desliga();
    logica_.FormClose();
}

// Called by the destructor and by the constructor when FormShow() fails. The listeners capture
// this but live in the module's sets, which the window does not own, so they must be removed. The
// hooks are cleared before solta() so that the logic cannot attach lists again afterwards.
void TfrmProcessos::desliga() {
    modulo_.cdsRegistro.removeDataListener(ouvinteRegistro_);
    modulo_.cdsCampo.removeDataListener(ouvinteCampo_);
    logica_.antesDeTrocarListas = nullptr;
    logica_.listasTrocadas = nullptr;
    logica_.arvoreMontada = nullptr;
    solta();
    // findChildren() searches all levels, so grids and navigators inside the nested tabs are found
    // as well, and one added later needs no line of its own here.
    for (auto *g : findChildren<widgets::DataGrid *>()) g->setDataSource(nullptr);
    for (auto *n : findChildren<widgets::DataNavigator *>()) n->setDataSource(nullptr);
}

QWidget *TfrmProcessos::abaProcessos() {
    grdProcesso_ = grade("grdProcesso", {{QStringLiteral("PROCESSO"), QStringLiteral("Processo")},
                                         {QStringLiteral("DES_PROCESSO"), QStringLiteral("Descrição")}});
    widgets::fitColumnWhole(*grdProcesso_, 1);  // the description names the process
    grdProcesso_->setDataSource(&dtsProcesso_);
    navProcesso_ = nomeado(new widgets::DataNavigator, "navProcesso");
    navProcesso_->setDataSource(&dtsProcesso_);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Processo"), campo(dtsProcesso_, "edtProcesso", "PROCESSO", 15));
    form->addRow(QStringLiteral("Descrição"),
                 campo(dtsProcesso_, "edtDesProcesso", "DES_PROCESSO", 40, true));
    grdRegistroProcesso_ =
        grade("grdRegistroProcesso", {{QStringLiteral("NOME_REGISTRO"), QStringLiteral("Registro")},
                                      {QStringLiteral("DES_REGISTRO"), QStringLiteral("Descrição")}});
    // A second view of dtsRegistro_, the source that the records tab edits: here the records of
    // the process are only looked up.
    grdRegistroProcesso_->setReadOnly(true);
    grdRegistroProcesso_->setDataSource(&dtsRegistro_);
    auto *w = coluna({grdProcesso_, navProcesso_});
    // QLayout has no public addLayout(), so the cast to the type that coluna() creates is needed
    // here; addWidget() on the next line works through the base class.
    static_cast<QVBoxLayout *>(w->layout())->addLayout(form);
    w->layout()->addWidget(grdRegistroProcesso_);
    return w;
}

QWidget *TfrmProcessos::abaRegistros() {
    grdRegistro_ = grade("grdRegistro", {{QStringLiteral("NOME_REGISTRO"), QStringLiteral("Registro")},
                                         {QStringLiteral("DES_REGISTRO"), QStringLiteral("Descrição")}});
    grdRegistro_->setDataSource(&dtsRegistro_);
    navRegistro_ = nomeado(new widgets::DataNavigator, "navRegistro");
    navRegistro_->setDataSource(&dtsRegistro_);
    cbxWebService_ = nomeado(new QComboBox, "cbxWebService");
    // activated comes only from a choice by the user, not from setCurrentIndex(), so showing a
    // record does not write to it. What is written is the code kept as item data, not the name on
    // display.
    connect(cbxWebService_, &QComboBox::activated, this, seguro([this](int indice) {
                if (!mostrando_ && indice >= 0)
                    escreve(modulo_.cdsRegistro, QStringLiteral("CODIGO_WS"),
                            db::Value(cbxWebService_->itemData(indice).toLongLong()));
            }));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Registro"),
                 campo(dtsRegistro_, "edtNomeRegistro", "NOME_REGISTRO", 20, true));
    form->addRow(QStringLiteral("Descrição"),
                 campo(dtsRegistro_, "edtDesRegistro", "DES_REGISTRO", 40, true));
    form->addRow(QStringLiteral("WebService"), cbxWebService_);
    form->addRow(QStringLiteral("Posição do ID"),
                 campo(dtsRegistro_, "edtPosicaoId", "POSICAO_ID", 40, true));
    form->addRow(QStringLiteral("Posição ID Estrutura"),
                 campo(dtsRegistro_, "edtPosicaoParcela", "POSICAO_CAMPO_PARCELA", 40, true));

    auto *internas = nomeado(new QTabWidget, "pgcRegistro");
    internas->addTab(memo(dtsRegistro_, "memSqlRegistro", "SQL_REGISTRO"), QStringLiteral(" SQL "));
    DBMemo5_ = memo(dtsRegistro_, "DBMemo5", "SQL_LISTENER");
    // A scroll area receives its mouse events on the viewport, so a filter on the memo itself
    // would not see the double click that eventFilter() waits for.
    DBMemo5_->viewport()->installEventFilter(this);
    auto *notaListener = new QLabel(kNotaListener);
    notaListener->setWordWrap(true);
    internas->addTab(coluna({DBMemo5_, notaListener}), QStringLiteral(" SQL Listener "));
    auto *notaUpdate = new QLabel(kNotaUpdate);
    notaUpdate->setWordWrap(true);
    internas->addTab(coluna({memo(dtsRegistro_, "memSqlUpdate", "SQL_LISTENER_UPDATE"), notaUpdate}),
                     QStringLiteral(" SQL Update "));
    rgpBanco_ = nomeado(new widgets::RadioGroup, "rgpBanco");
    rgpBanco_->setTitle(QStringLiteral(" Banco de Dados "));
    rgpBanco_->setItems(kBancos);
    // The buttons are looked up as children, so this loop has to follow setItems(). clicked is
    // used because it is not emitted when code changes the checked button, as mostraRegistro()
    // does through setItemIndex().
    for (auto *radio : rgpBanco_->findChildren<QAbstractButton *>())
        connect(radio, &QAbstractButton::clicked, this, seguro([this] {
                    // The chosen position picks the letter: item 3, SQL Server, writes "S".
                    if (!mostrando_ && rgpBanco_->itemIndex() >= 0)
                        escreve(modulo_.cdsRegistro, QStringLiteral("BANCO"),
                                db::Value(kLetrasBanco.mid(rgpBanco_->itemIndex(), 1)));
                }));
    // The stored password is never shown (not even its stored form): a new one typed replaces it.
    edtSenha_ = nomeado(new QLineEdit, "edtSenha");
    edtSenha_->setEchoMode(QLineEdit::Password);
    // textEdited comes from typing and not from clear(), so emptying the field in mostraRegistro()
    // leaves the stored value as it is. Each keystroke writes the whole text typed so far into the
    // row.
    connect(edtSenha_, &QLineEdit::textEdited, this, seguro([this](const QString &texto) {
                if (!mostrando_) escreve(modulo_.cdsRegistro, QStringLiteral("SENHA"), db::Value(texto));
            }));
    auto *banco = new QWidget;
    auto *formBanco = new QFormLayout(banco);
    formBanco->addRow(rgpBanco_);
    formBanco->addRow(QStringLiteral("Conexão/Banco:"), campo(dtsRegistro_, "edtConexao", "CONEXAO"));
    formBanco->addRow(QStringLiteral("Usuário"), campo(dtsRegistro_, "edtUsuario", "USUARIO"));
    formBanco->addRow(QStringLiteral("Senha"), edtSenha_);
    formBanco->addRow(QStringLiteral("Host: (Informix e SQL Server)"),
                      campo(dtsRegistro_, "edtHost", "HOST"));
    internas->addTab(banco, QStringLiteral("Config. Banco"));
    // The columns depend on the query that was run, so none are set here.
    grdOrigem_ = grade("grdOrigem");
    grdOrigem_->setReadOnly(true);
    grdOrigem_->setDataSource(&dtsOrigem_);
    internas->addTab(grdOrigem_, QStringLiteral(" Resultado "));

    auto *btnTeste = botao(QStringLiteral("Testa Conexão"), "btnTeste");
    auto *btnExecuta = botao(QStringLiteral("Executa SQL"), "btnExecuta");
    auto *btnExecutaListener = botao(QStringLiteral("Executa SQL Listener"), "btnExecutaListener");
    auto *btnTestar = botao(QStringLiteral("Testar"), "btnTestar");
    connect(btnTeste, &QPushButton::clicked, this, seguro([this] { logica_.btnTesteClick(); }));
    connect(btnExecuta, &QPushButton::clicked, this, seguro([this, internas] {
                logica_.btnExecutaClick();
                // The result tab comes forward only if the set is open. An exception from the line
                // above goes straight to seguro(), and the user stays on the tab with the SQL.
                if (modulo_.cdsOrigem.isActive()) internas->setCurrentWidget(grdOrigem_);
            }));
    connect(btnExecutaListener, &QPushButton::clicked, this, seguro([this, internas] {
                logica_.btnExecutaListenerClick();
                if (modulo_.cdsOrigem.isActive()) internas->setCurrentWidget(grdOrigem_);
            }));
    connect(btnTestar, &QPushButton::clicked, this, seguro([this] { logica_.btnTestarClick(); }));

    auto *w = coluna({grdRegistro_, navRegistro_});
    auto *l = static_cast<QVBoxLayout *>(w->layout());
    l->addLayout(form);
    l->addWidget(internas, 1);
    l->addWidget(linha({btnTeste, btnExecuta, btnExecutaListener, btnTestar}));
    return w;
}

// The tree and the grid on the left are two ways to reach a field; the form on the right edits the
// current row of cdsCampo, whichever of them was used.
QWidget *TfrmProcessos::abaCampos() {
    auto *internas = nomeado(new QTabWidget, "pgcCampos");
    tvwCampos_ = nomeado(new ArvoreCamposView, "tvwCampos");
    // The tree has no data source: the id of its chosen node goes to the logic by this signal,
    // which mostra() holds back while it rebuilds the nodes.
    connect(tvwCampos_, &ArvoreCamposView::noEscolhido, this,
            seguro([this](qint64 id) { logica_.dtsSaidaDataChange(id); }));
    internas->addTab(tvwCampos_, QStringLiteral(" TreeView "));
    grdCampo_ = grade("grdCampo", {{QStringLiteral("POSICAO_NO_SQL"), QStringLiteral("Pos")},
                                   {QStringLiteral("NOME_CLASSE"), QStringLiteral("Classe")},
                                   {QStringLiteral("NOME_CAMPO"), QStringLiteral("Campo")},
                                   {QStringLiteral("TIPOC"), QStringLiteral("Tipo")}});
    grdCampo_->setDataSource(&dtsCampo_);
    internas->addTab(grdCampo_, QStringLiteral(" Grid "));

    DBNavigator4_ = nomeado(new widgets::DataNavigator, "DBNavigator4");
    DBNavigator4_->setDataSource(&dtsCampo_);
    // The Post button refreshes the mappings after the post.
    connect(DBNavigator4_->button(widgets::DataNavigator::nbPost), &QAbstractButton::clicked, this,
            seguro([this] { logica_.DBNavigator4Click(); }));
    auto *btnTodos = botao(QStringLiteral("Incluir Todos"), "btnTodos");
    connect(btnTodos, &QPushButton::clicked, this, seguro([this] { logica_.btnTodosClick(); }));

    cbxCampoWS_ = nomeado(new QComboBox, "cbxCampoWS");
    // Works as the web service choice does: the code in the item data is written, here into
    // CODIGO_WS_CAMPO of the mapping's row.
    connect(cbxCampoWS_, &QComboBox::activated, this, seguro([this](int indice) {
                if (!mostrando_ && indice >= 0)
                    escreve(modulo_.cdsCampo, QStringLiteral("CODIGO_WS_CAMPO"),
                            db::Value(cbxCampoWS_->itemData(indice).toLongLong()));
            }));
    lblCampoWS_ = nomeado(new QLabel, "lblCampoWS");
    lblCampoWS_->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Campo"), cbxCampoWS_);
    form->addRow(lblCampoWS_);
    form->addRow(QStringLiteral("Valor Padrão"), campo(dtsCampo_, "edtValorDefault", "VALOR_DEFAULT", 200));
    form->addRow(QStringLiteral("Posição no SQL"), campo(dtsCampo_, "edtPosicaoNoSql", "POSICAO_NO_SQL"));
    form->addRow(QStringLiteral("Decimais"), campo(dtsCampo_, "edtDecimais", "DECIMAIS"));
    form->addRow(QStringLiteral(" Tipo para Conversão "),
                 lista(dtsCampo_, "cbxTipoConversao", "TIPO",
                       {QStringLiteral("String"), QStringLiteral("Integer"), QStringLiteral("Float"),
                        QStringLiteral("DateTime")},
                       {QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("F"), QStringLiteral("D")}));
    // Binds a check box to a column that holds S or N, as campo() binds an edit.
    const auto sn = [](dataset::DataSource &fonte, const char *nome, const char *coluna,
                       const QString &legenda) {
        auto *c = nomeado(new widgets::DataCheckBox, nome);
        c->setText(legenda);
        c->setValueChecked(QStringLiteral("S"));
        c->setValueUnchecked(QStringLiteral("N"));
        c->setDataSource(&fonte);
        c->setDataField(QLatin1String(coluna));
        return c;
    };
    form->addRow(sn(dtsCampo_, "chkPreencher", "PREENCHER", QStringLiteral("Preencher Automático")));
    form->addRow(QStringLiteral("Função (<Valor> será substituido ao avaliar)"),
                 campo(dtsCampo_, "edtFuncao", "FUNCAO", 300));
    form->addRow(QStringLiteral("Separador Decimal"),
                 campo(dtsCampo_, "edtSeparador", "SEPARADOR_DECIMAL", 30));
    form->addRow(sn(dtsCampo_, "chkSequencial", "SEQUENCIAL", QStringLiteral("Sequencia")));
    form->addRow(QStringLiteral("Grupo"), campo(dtsCampo_, "edtGrupo", "CODIGO_GRUPO", 30));
    form->addRow(QStringLiteral("Posição Não Gera XML"),
                 campo(dtsCampo_, "edtNaoGera", "POSICAO_NAO_GERA_XML"));

    auto *direita = new QWidget;
    auto *colunaDireita = new QVBoxLayout(direita);
    colunaDireita->addLayout(form);
    colunaDireita->addWidget(linha({DBNavigator4_, btnTodos}));
    colunaDireita->addStretch();
    auto *divisor = new QSplitter;
    divisor->addWidget(internas);
    divisor->addWidget(direita);
    return divisor;
}

// The first two inner tabs open, close and clear a table through the logic; the third runs free
// SQL and shows its result and status text.
QWidget *TfrmProcessos::abaAuxiliares() {
    auto *internas = nomeado(new QTabWidget, "pgcAuxiliares");
    grdSAPEnvio_ = grade("grdSAPEnvio", {{QStringLiteral("CODIGO")},
                                         {QStringLiteral("CODIGOSERVICO")},
                                         {QStringLiteral("NOMECAMPO")},
                                         {QStringLiteral("SEQUENCIA")},
                                         {QStringLiteral("NOMESUBCAMPO")},
                                         {QStringLiteral("VALOR")}});
    grdSAPEnvio_->setDataSource(&dtsSAPEnvio_);
    btnAFSAPEnvio_ = botao(kAbrirEnvio, "btnAFSAPEnvio");
    auto *btnLimpaSAPEnvio = botao(QStringLiteral("Limpar Envio"), "btnLimpaSAPEnvio");
    // The logic returns the caption the button has to show next, so the window keeps no flag of
    // its own for the open or closed state.
    connect(btnAFSAPEnvio_, &QPushButton::clicked, this,
            seguro([this] { btnAFSAPEnvio_->setText(logica_.btnAFSAPEnvioClick()); }));
    // The clear action returns a caption as well, and it goes to the open and close button, not to
    // the one that was clicked.
    connect(btnLimpaSAPEnvio, &QPushButton::clicked, this,
            seguro([this] { btnAFSAPEnvio_->setText(logica_.btnLimpaSAPEnvioClick()); }));
    internas->addTab(coluna({grdSAPEnvio_, linha({btnAFSAPEnvio_, btnLimpaSAPEnvio})}),
                     QStringLiteral(" Envio "));

    // Unlike the grid of the "Envio" tab, this one gets no column list.
    grdSAPRetorno_ = grade("grdSAPRetorno");
    grdSAPRetorno_->setDataSource(&dtsSAPRetorno_);
    btnAFSAPRetorno_ = botao(kAbrirRetorno, "btnAFSAPRetorno");
    auto *btnLimpaSAPRetorno = botao(QStringLiteral("Limpar Retorno"), "btnLimpaSAPRetorno");
    connect(btnAFSAPRetorno_, &QPushButton::clicked, this,
            seguro([this] { btnAFSAPRetorno_->setText(logica_.btnAFSAPRetornoClick()); }));
    connect(btnLimpaSAPRetorno, &QPushButton::clicked, this,
            seguro([this] { btnAFSAPRetorno_->setText(logica_.btnLimpaSAPRetornoClick()); }));
    internas->addTab(coluna({grdSAPRetorno_, linha({btnAFSAPRetorno_, btnLimpaSAPRetorno})}),
                     QStringLiteral(" Retorno "));

    auto *btnOpenI = botao(QStringLiteral("Open"), "btnOpenI");
    auto *btnExecI = botao(QStringLiteral("ExecSQL"), "btnExecI");
    auto *btnExecArqI = botao(QStringLiteral("Executa Script SQL"), "btnExecArqI");
    auto *btnCopia = botao(QStringLiteral("Copia Resultado"), "btnCopia");
    connect(btnOpenI, &QPushButton::clicked, this, seguro([this] { btnOpenIClick(); }));
    connect(btnExecI, &QPushButton::clicked, this, seguro([this] { logica_.btnExecIClick(); }));
    connect(btnExecArqI, &QPushButton::clicked, this, seguro([this] { logica_.btnExecArqIClick(); }));
    connect(btnCopia, &QPushButton::clicked, this, seguro([this] {
                // Without a result set the clipboard keeps what it holds instead of being
                // overwritten.
                if (logica_.cdsLivre()) QApplication::clipboard()->setText(logica_.btnCopiaClick());
            }));
    grdLivre_ = grade("grdLivre");
    grdLivre_->setReadOnly(true);
    lblTempo_ = nomeado(new QLabel, "lblTempo");
    // The SQL text is itself a column of cdsParam and is edited through dtsParam_. Its result
    // takes another path, through dtsLivre_, which liga() attaches to the grid.
    internas->addTab(coluna({memo(dtsParam_, "memSqlLivre", "SQL_LIVRE_INTEGRADOR"),
                             linha({btnOpenI, btnExecI, btnExecArqI, btnCopia}), grdLivre_, lblTempo_}),
                     QStringLiteral(" SQL Livre Integrador "));
    return internas;
}

// The grids get no source here, because their sets come from the logic and are attached by liga().
// Both are read-only: triggers are added to the process or taken from it by the two buttons
// between them.
QWidget *TfrmProcessos::abaGatilhos() {
    grdGrGatilho_ = grade("grdGrGatilho", {{QStringLiteral("NOME"), QStringLiteral("Gatilho")}});
    grdGrGatilho_->setReadOnly(true);
    grdGatilho_ = grade("grdGatilho", {{QStringLiteral("NOME"), QStringLiteral("Gatilho")}});
    grdGatilho_->setReadOnly(true);
    btnIncluir_ = botao(QStringLiteral("Incluir"), "btnIncluir");
    btnExcluir_ = botao(QStringLiteral("Excluir"), "btnExcluir");
    connect(btnIncluir_, &QPushButton::clicked, this, seguro([this] { logica_.btnIncluirClick(); }));
    connect(btnExcluir_, &QPushButton::clicked, this, seguro([this] { logica_.btnExcluirClick(); }));
    auto *doProcesso = new QGroupBox(QStringLiteral("Gatilhos do Processo "));
    (new QVBoxLayout(doProcesso))->addWidget(grdGrGatilho_);
    auto *existentes = new QGroupBox(QStringLiteral("Gatilhos Existentes"));
    (new QVBoxLayout(existentes))->addWidget(grdGatilho_);
    auto *botoes = coluna({btnIncluir_, btnExcluir_});
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->addWidget(doProcesso);
    l->addWidget(botoes);
    l->addWidget(existentes);
    return w;
}

// Takes the logic's own sets off their sources before the logic replaces them, and once more from
// desliga(). The module's sets, attached in the constructor, are not touched.
void TfrmProcessos::solta() {
    trocaConjunto(dtsGrGatilho_, nullptr, {grdGrGatilho_}, {});
    trocaConjunto(dtsGatilho_, nullptr, {grdGatilho_}, {});
    trocaConjunto(dtsLivre_, nullptr, {grdLivre_}, {});
}

// Attaches whatever sets the logic holds at this moment. A getter can return null, for instance
// when no free SQL has a result, so code that uses these sets has to test them first. The buttons
// are refreshed last, as they depend on the new lists.
void TfrmProcessos::liga() {
    trocaConjunto(dtsGrGatilho_, logica_.cdsPvGrGatilho(), {grdGrGatilho_}, {});
    trocaConjunto(dtsGatilho_, logica_.cdsPvGatilho(), {grdGatilho_}, {});
    trocaConjunto(dtsLivre_, logica_.cdsLivre(), {grdLivre_}, {});
    atualizaBotoesGatilhos();
}

void TfrmProcessos::atualizaBotoesGatilhos() {
    // Each button looks at the list it takes from: "Incluir" needs an existing trigger to add,
    // "Excluir" a trigger of the process to remove. A missing set counts as an empty one.
    btnIncluir_->setEnabled(logica_.cdsPvGatilho() && !logica_.cdsPvGatilho()->isEmpty());
    btnExcluir_->setEnabled(logica_.cdsPvGrGatilho() && !logica_.cdsPvGrGatilho()->isEmpty());
}

// Fills the controls of the record that have no data binding, then rebuilds the list of fields
// offered for the mapping. Rebuilding loses that combo's selection, which is why the method ends
// with mostraCampo().
void TfrmProcessos::mostraRegistro() {
    dataset::ClientDataSet &registro = modulo_.cdsRegistro;
    mostrando_ = true;
    // The same test as in escreve(): an empty set counts as having a row only while it is out of
    // Browse, as during an insert.
    const bool comLinha =
        registro.isActive() && !(registro.isEmpty() && registro.state() == dataset::DataSetState::Browse);
    // A null code, or one that is not among the items, gives -1, which leaves the combo with
    // nothing chosen.
    const int ws = comLinha && !registro.field(QStringLiteral("CODIGO_WS")).isNull()
                       ? cbxWebService_->findData(
                             QVariant::fromValue(registro.field(QStringLiteral("CODIGO_WS")).asInteger()))
                       : -1;
    cbxWebService_->setCurrentIndex(ws);
    const QString letra = comLinha ? registro.field(QStringLiteral("BANCO")).asString() : QString();
    // The length is tested because indexOf() finds an empty text at position 0, which would show a
    // record without a database as Oracle. A letter that is not in the list gives -1, and no
    // button is chosen.
    rgpBanco_->setItemIndex(letra.size() == 1 ? int(kLetrasBanco.indexOf(letra)) : -1);
    const bool comSenha = comLinha && !registro.field(QStringLiteral("SENHA")).isNull();
    // During an edit or insert the field is left alone, so a refill does not wipe a password being
    // typed. Back in Browse the typed text goes.
    if (registro.state() == dataset::DataSetState::Browse) edtSenha_->clear();
    // The mask is a placeholder of fixed length: it tells that a password is stored but not how
    // long it is, and since it is not text it cannot be written back to the row.
    edtSenha_->setPlaceholderText(comSenha && edtSenha_->text().isEmpty() ? QStringLiteral("********")
                                                                          : QString());
    // The fields offered for the mapping: the record's web service's (the engine's filtered list).
    cbxCampoWS_->clear();
    dataset::ClientDataSet &campos = modulo_.cdsWSCampos;
    if (campos.isActive()) {
        // The column positions are looked up once, before the loop. The rows are then read by
        // number, so the loop makes no call to move the set's current row.
        const int codigo = dataset::fieldIndex(campos.fieldDefs(), QStringLiteral("CODIGO_WS_CAMPO"));
        const int classe = dataset::fieldIndex(campos.fieldDefs(), QStringLiteral("NOME_CLASSE"));
        const int nome = dataset::fieldIndex(campos.fieldDefs(), QStringLiteral("NOME_CAMPO"));
        // Class and field are joined for display, so class Pedido with field Numero reads
        // "Pedido>Numero"; the code that escreve() stores goes into the item data.
        for (int i = 0; i < campos.recordCount(); ++i)
            cbxCampoWS_->addItem(campos.valueAt(i, classe).toString() + QStringLiteral(">") +
                                     campos.valueAt(i, nome).toString(),
                                 QVariant::fromValue(campos.valueAt(i, codigo).toInt()));
    }
    // The trigger buttons are created with the last tab, hence the test before they are used.
    if (btnIncluir_) atualizaBotoesGatilhos();
    // The flag is a plain bool and not a counter, so it is cleared before mostraCampo(), which
    // sets and clears it for itself.
    mostrando_ = false;
    mostraCampo();
}

// Selects the mapped field in the combo and describes it in the label. It relies on the items that
// mostraRegistro() loads, so after a change of record it has to run once that list is rebuilt.
void TfrmProcessos::mostraCampo() {
    dataset::ClientDataSet &campo = modulo_.cdsCampo;
    mostrando_ = true;
    const bool comLinha =
        campo.isActive() && !(campo.isEmpty() && campo.state() == dataset::DataSetState::Browse);
    cbxCampoWS_->setCurrentIndex(comLinha ? cbxCampoWS_->findData(QVariant::fromValue(
                                                campo.field(QStringLiteral("CODIGO_WS_CAMPO")).asInteger()))
                                          : -1);
    // Called only in the branch where comLinha holds, so no field is read when there is no row.
    const auto texto = [&campo](const char *coluna) { return campo.field(QLatin1String(coluna)).asString(); };
    lblCampoWS_->setText(comLinha ? InformacaoCampoWebService({texto("NOME_CLASSE"), texto("NOME_CAMPO"),
                                                               texto("TIPOC"), texto("TIPO_VALOR"),
                                                               texto("DESCRICAO")})
                                  : QString());
    mostrando_ = false;
}

void TfrmProcessos::btnOpenIClick() {
    // The logic runs the SQL and returns texts; the clipboard and the label are left to the
    // window. If nothing was opened, both keep their earlier content.
    const LogicaProcessos::ResultadoOpen resultado = logica_.btnOpenIClick();
    if (!resultado.aberto) return;
    // The flag tells a result that has a text for the clipboard from one that has none, so the
    // clipboard is not replaced without need.
    if (resultado.temAreaTransferencia) QApplication::clipboard()->setText(resultado.areaTransferencia);
    lblTempo_->setText(resultado.barraStatus);
}

// Gets the events of the DBMemo5_ viewport, where abaRegistros() installed this filter. Returning
// true consumes the double click, so the memo does not also select the word under the mouse; other
// events go on to the base class.
bool TfrmProcessos::eventFilter(QObject *objeto, QEvent *evento) {
    if (DBMemo5_ && objeto == DBMemo5_->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        logica_.DBMemo5DblClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace qxs::config
