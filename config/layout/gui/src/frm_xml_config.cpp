/*
 * Builds and runs the services form: a grid of configuration rows on one tab, and the current
 * row's fields and layout document on the other. The rows reach the bound widgets through fonte_,
 * while the document lives in editor_ and is edited in place by the signal handlers set up in the
 * cria... methods. Choosing a row leads through linhaMudou or abreManutencao to mostraDocumento,
 * which rebuilds the lists, and from there to mostraComando, mostraFuncao and mostraNo, which fill
 * the detail fields of the current item. Edits go the other way: a handler finds the entry by the
 * id kept with the list item, changes it and calls alterado. Since filling a widget can emit the
 * same signals as typing, the mostrando_ flag tells the two apart.
 */
#include "config_layout_gui/frm_xml_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "config/mensagens.h"
#include "config_layout/arvore_layout.h"
#include "config_layout/teste_funcao_layout.h"
#include "dataset/table_model.h"
#include "utility/dialogs.h"
#include "utility/gui/nomeado.h"
#include "widgets/data_combo_box.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"
#include "widgets/data_navigator.h"

namespace qxs::config {

namespace {

// The object name matters because most of these buttons are held only in local variables of the
// cria... methods; findChild with that name is then the way to reach them.
QPushButton *botao(QWidget *pai, const QString &nome, const QString &texto) {
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

using utility::gui::nomeado;

// Starts with no rows and takes its column count from the titles, so the column numbers used in
// the handlers follow the order of the titles given by the caller.
QTableWidget *tabela(QWidget *pai, const QString &nome, const QStringList &titulos) {
    auto *t = nomeado(new QTableWidget(0, int(titulos.size()), pai), nome);
    t->setHorizontalHeaderLabels(titulos);
    t->verticalHeader()->setVisible(false);
    return t;
}

// A cell that was never given an item has a null item, as in a row just added by insertRow; it
// reads as empty text instead of being dereferenced.
QString celula(const QTableWidget *t, int linha, int coluna) {
    const QTableWidgetItem *item = t->item(linha, coluna);
    return item ? item->text() : QString();
}

}  // namespace

// editor_ is declared before modeloSaida_ in the class and must stay so: the tree model is built
// from editor_.documento(), and members are initialised in order of declaration. The model must
// also exist before criaManutencao, which reaches criaSaida and hands it to the tree view.
TfrmXMLConfig::TfrmXMLConfig(client::TdmConexaoQxSZK &conexao, engine::TdmQxCModulos *modulos, QWidget *parent)
    : QWidget(parent),
      editor_(conexao),
      modulos_(modulos),
      modeloSaida_(std::make_unique<ModeloArvoreSaida>(editor_.documento())) {
    setObjectName(QStringLiteral("frmXMLConfig"));
    setWindowTitle(kTituloXmlConfig);
    auto *layout = new QVBoxLayout(this);
    pcPrincipal_ = nomeado(new QTabWidget(this), QStringLiteral("pcPrincipal"));
    pcPrincipal_->addTab(criaConsulta(), QStringLiteral("Consulta"));
    pcPrincipal_->addTab(criaManutencao(), QStringLiteral("Manutenção"));
    layout->addWidget(pcPrincipal_);
    // Page 1 is the maintenance tab because of the order of the two addTab calls. The same number
    // is used by the double click in criaConsulta and by linhaMudou, so a tab added before it
    // means changing all three.
    connect(pcPrincipal_, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pagina == 1) abreManutencao();
    });
    connect(modeloSaida_.get(), &ModeloArvoreSaida::noMovido, this, [this](int) { alterado(); });
}

// The data set is detached here, while the editor that owns the rows and the bound child widgets
// all still exist. Members are destroyed after this body, fonte_ before editor_, and the child
// widgets go last, in the QWidget destructor.
TfrmXMLConfig::~TfrmXMLConfig() {
    fonte_.setDataSet(nullptr);
}

QWidget *TfrmXMLConfig::criaConsulta() {
    auto *pagina = nomeado(new QWidget, QStringLiteral("tsConsulta"));
    auto *layout = new QVBoxLayout(pagina);
    grdServicos_ = nomeado(new widgets::DataGrid(pagina), QStringLiteral("grdServicos"));
    grdServicos_->setReadOnly(true);
    // The source has no data set yet at this point; the grid gets its rows when CarregaServicos
    // attaches one.
    grdServicos_->setDataSource(&fonte_);
    grdServicos_->setColumns({{"NOME_SERVICO", "Nome do Serviço"}, {"NOME_METODO", "Método"},
                              {"DESCRICAO", "Descrição"}, {"VERSAO", "Versão"}, {"TIPO_CONFIG", "Tipo configuração"}});
    // Changing the page fires currentChanged, which runs abreManutencao, so the document is
    // already shown when the inner tab is set to the input page. pcLayout_ is created after this
    // connection, but the lambda reads the member only when the click comes.
    connect(grdServicos_, &QTableView::doubleClicked, this, [this] {
        pcPrincipal_->setCurrentIndex(1);
        pcLayout_->setCurrentIndex(0);
    });
    layout->addWidget(grdServicos_);
    auto *atualiza = botao(pagina, QStringLiteral("btnAtualiza"), QStringLiteral("Atualiza"));
    connect(atualiza, &QPushButton::clicked, this, &TfrmXMLConfig::CarregaServicos);
    layout->addWidget(atualiza);
    return pagina;
}

QWidget *TfrmXMLConfig::criaManutencao() {
    auto *pagina = nomeado(new QWidget, QStringLiteral("tsManutencao"));
    auto *layout = new QVBoxLayout(pagina);
    auto *campos = new QFormLayout;
    // The edits share fonte_ with the grid of the other tab, so both follow the same current row
    // and no code here has to copy values between them.
    const auto campo = [&](const QString &nome, const QString &coluna, const QString &rotulo) {
        auto *e = nomeado(new widgets::DataEdit(pagina), nome);
        e->setDataSource(&fonte_);
        e->setDataField(coluna);
        campos->addRow(rotulo, e);
    };
    campo(QStringLiteral("edtNomeServico"), QStringLiteral("NOME_SERVICO"), QStringLiteral("Nome do Serviço"));
    campo(QStringLiteral("edtNomeMetodo"), QStringLiteral("NOME_METODO"), QStringLiteral("Método"));
    campo(QStringLiteral("edtDescricao"), QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    campo(QStringLiteral("edtVersao"), QStringLiteral("VERSAO"), QStringLiteral("Versão"));
    auto *tipo = nomeado(new widgets::DataComboBox(pagina), QStringLiteral("cbxTipoConfig"));
    tipo->setItems({QStringLiteral("Configurável"), QStringLiteral("Fixo"), QStringLiteral("Não implementado")});
    // The values pair with the items by position: "Configurável" is stored as "C", "Fixo" as "F"
    // and "Não implementado" as "N". atualizaPaginas compares the column with "C", so that value
    // cannot change here alone.
    tipo->setValues({QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("N")});
    tipo->setDataSource(&fonte_);
    tipo->setDataField(QStringLiteral("TIPO_CONFIG"));
    campos->addRow(QStringLiteral("Tipo configuração"), tipo);
    layout->addLayout(campos);
    auto *navegador = nomeado(new widgets::DataNavigator(pagina), QStringLiteral("navServicos"));
    navegador->setDataSource(&fonte_);
    layout->addWidget(navegador);

    // The order of these pages is relied on elsewhere by number: 0 is opened by the double click
    // on the grid and 3, the result, by btnTestarComandoClick.
    pcLayout_ = nomeado(new QTabWidget(pagina), QStringLiteral("pcLayout"));
    pcLayout_->addTab(criaEntrada(), QStringLiteral("Formato XML Entrada"));
    pcLayout_->addTab(criaSaida(), QStringLiteral("Formato XML Saída"));
    pcLayout_->addTab(criaFuncoes(), QStringLiteral("Funções"));
    pcLayout_->addTab(criaResultado(), QStringLiteral("Resultado"));
    layout->addWidget(pcLayout_);
    btnAtualizaConfiguracao_ =
        botao(pagina, QStringLiteral("btnAtualizaConfiguracao"), QStringLiteral("Atualiza Configuração"));
    connect(btnAtualizaConfiguracao_, &QPushButton::clicked, this, &TfrmXMLConfig::btnAtualizaConfiguracaoClick);
    layout->addWidget(btnAtualizaConfiguracao_);
    return pagina;
}

QWidget *TfrmXMLConfig::criaEntrada() {
    auto *pagina = nomeado(new QWidget, QStringLiteral("tsEntrada"));
    auto *layout = new QHBoxLayout(pagina);
    auto *variaveis = new QVBoxLayout;
    grdEntrada_ = tabela(pagina, QStringLiteral("grdEntrada"),
                         {"Caminho XML", "Variável", "Atributos", "Atributo à buscar", "Elemento Múltiplo"});
    variaveis->addWidget(grdEntrada_);
    // Writes one edited cell back to its variable. The entry is found by id and not by row number,
    // since mostraDocumento shows the rows sorted by ordem: with id 7 at ordem 2 and id 9 at ordem
    // 1, row 0 holds id 9 although it comes second in the document.
    connect(grdEntrada_, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        if (mostrando_) return;
        // The id sits only on the item of column 0, whichever column was edited; without that item
        // the id is 0.
        const int id = grdEntrada_->item(linha, 0) ? grdEntrada_->item(linha, 0)->data(Qt::UserRole).toInt() : 0;
        for (common::VariavelEntrada &v : editor_.documento().entradas) {
            if (v.id != id) continue;
            const QString texto = celula(grdEntrada_, linha, coluna);
            switch (coluna) {
                case 0: v.caminhoXml = texto; break;
                case 1: v.variavel = texto; break;
                case 2: v.atributos = texto; break;
                case 3: v.atributoBuscar = texto; break;
                // Column 4 is a check box without text, so its state is read instead of the cell's
                // text and stored with the same yes and no constants that mostraDocumento compares
                // with.
                default:
                    v.multiplo = grdEntrada_->item(linha, 4)->checkState() == Qt::Checked ? kObrigatorioSim
                                                                                          : kObrigatorioNao;
            }
        }
        alterado();
    });
    auto *botoes = new QHBoxLayout;
    const auto acao = [&](const QString &nome, const QString &texto, std::function<void()> faz) {
        auto *b = botao(pagina, nome, texto);
        connect(b, &QPushButton::clicked, this, faz);
        botoes->addWidget(b);
    };
    // With no current row, currentRow() is -1 and item() gives null, so the result is 0, which
    // stands for no variable.
    const auto variavelAtual = [this] {
        const QTableWidgetItem *item = grdEntrada_->item(grdEntrada_->currentRow(), 0);
        return item ? item->data(Qt::UserRole).toInt() : 0;
    };
    // mostraDocumento has to come before setCurrentCell: it creates the row of the new variable,
    // and rowCount() - 1 counts on that row being the last one.
    acao(QStringLiteral("btnNovaVariavel"), QStringLiteral("+"), [this] {
        InsereVariavel(editor_.documento());
        alterado();
        mostraDocumento();
        grdEntrada_->setCurrentCell(grdEntrada_->rowCount() - 1, 0);
        grdEntrada_->setFocus();
    });
    acao(QStringLiteral("btnExcluiVariavel"), QStringLiteral("-"), [this, variavelAtual] {
        const int id = variavelAtual();
        editor_.documento().entradas.removeIf([id](const common::VariavelEntrada &v) { return v.id == id; });
        alterado();
        mostraDocumento();
    });
    for (const auto &[nome, texto, direcao] : {std::tuple{QStringLiteral("btnSobe"), QStringLiteral("▲"), -1},
                                               std::tuple{QStringLiteral("btnDesce"), QStringLiteral("▼"), 1}}) {
        // A plain copy for the lambda below, as capturing a structured binding is not allowed
        // before C++20.
        const int passo = direcao;
        // The row is read before the move because mostraDocumento rebuilds the grid. The selection
        // then follows the variable: from row 3, "▲" gives 3 + (-1) = 2. When MoveVariavel reports
        // that nothing moved, the document is neither marked as changed nor shown again.
        acao(nome, texto, [this, variavelAtual, passo] {
            const int linha = grdEntrada_->currentRow();
            if (!MoveVariavel(editor_.documento(), variavelAtual(), passo)) return;
            alterado();
            mostraDocumento();
            grdEntrada_->setCurrentCell(linha + passo, 0);
        });
    }
    variaveis->addLayout(botoes);
    layout->addLayout(variaveis, 3);

    auto *comandos = new QVBoxLayout;
    lstComandos_ = nomeado(new QListWidget(pagina), QStringLiteral("lstComandos"));
    connect(lstComandos_, &QListWidget::currentRowChanged, this, [this] { mostraComando(); });
    comandos->addWidget(lstComandos_);
    edtNomeComando_ = nomeado(new QLineEdit(pagina), QStringLiteral("edtNomeComando"));
    // textEdited comes from the user's typing and not from setText, so writing the upper-case text
    // back into the field does not call this handler again, and mostraComando can fill the field
    // without a check of mostrando_ here.
    connect(edtNomeComando_, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int id = idComandoAtual();
        for (common::ComandoEntrada &c : editor_.documento().comandos)
            if (c.id == id) c.nome = texto.toUpper();
        edtNomeComando_->setText(texto.toUpper());
        if (lstComandos_->currentItem()) lstComandos_->currentItem()->setText(texto.toUpper());
        alterado();
    });
    comandos->addWidget(edtNomeComando_);
    memComando_ = nomeado(new QPlainTextEdit(pagina), QStringLiteral("memComando"));
    // Unlike textEdited, textChanged is also emitted by clear() and setPlainText(), so the flag
    // must be checked before the text is stored.
    connect(memComando_, &QPlainTextEdit::textChanged, this, [this] {
        if (mostrando_) return;
        const int id = idComandoAtual();
        for (common::ComandoEntrada &c : editor_.documento().comandos)
            if (c.id == id) c.comando = memComando_->toPlainText();
        alterado();
    });
    comandos->addWidget(memComando_);
    auto *botoesComando = new QHBoxLayout;
    auto *novo = botao(pagina, QStringLiteral("btnNovoComando"), QStringLiteral("+"));
    // The list is filled in document order, so the last row is taken for the new command. Making
    // it current runs mostraComando, which loads the fields before the name gets the focus.
    connect(novo, &QPushButton::clicked, this, [this] {
        InsereComando(editor_.documento());
        alterado();
        mostraDocumento();
        lstComandos_->setCurrentRow(lstComandos_->count() - 1);
        edtNomeComando_->setFocus();
    });
    auto *exclui = botao(pagina, QStringLiteral("btnExcluiComando"), QStringLiteral("-"));
    // Deletion goes by id; after it mostraDocumento finds no item with the old id to select again.
    connect(exclui, &QPushButton::clicked, this, [this] {
        const int id = idComandoAtual();
        editor_.documento().comandos.removeIf([id](const common::ComandoEntrada &c) { return c.id == id; });
        alterado();
        mostraDocumento();
    });
    auto *testa = botao(pagina, QStringLiteral("btnTestarComando"), QStringLiteral("Testar Comando"));
    connect(testa, &QPushButton::clicked, this, &TfrmXMLConfig::btnTestarComandoClick);
    botoesComando->addWidget(novo);
    botoesComando->addWidget(exclui);
    botoesComando->addWidget(testa);
    comandos->addLayout(botoesComando);
    ckbAreaTransferencia_ = nomeado(
        new QCheckBox(QStringLiteral("Gravar comando, utilizado no teste, na área de transferência."), pagina),
        QStringLiteral("ckbAreaTransferencia"));
    comandos->addWidget(ckbAreaTransferencia_);
    layout->addLayout(comandos, 2);
    return pagina;
}

QWidget *TfrmXMLConfig::criaSaida() {
    auto *pagina = nomeado(new QWidget, QStringLiteral("tsSaida"));
    auto *layout = new QHBoxLayout(pagina);
    auto *arvore = new QVBoxLayout;
    trvSaida_ = nomeado(new QTreeView(pagina), QStringLiteral("trvSaida"));
    // The view gets its selection model from setModel, so the connection to selectionModel() below
    // must come after this call; setting another model later would leave that connection on the
    // old selection model.
    trvSaida_->setModel(modeloSaida_.get());
    trvSaida_->setHeaderHidden(true);
    trvSaida_->setDragDropMode(QAbstractItemView::InternalMove);
    trvSaida_->setDefaultDropAction(Qt::MoveAction);
    trvSaida_->setDragEnabled(true);
    trvSaida_->setAcceptDrops(true);
    trvSaida_->setDropIndicatorShown(true);
    connect(trvSaida_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mostraNo(); });
    arvore->addWidget(trvSaida_);
    auto *botoes = new QHBoxLayout;
    auto *novo = botao(pagina, QStringLiteral("btnNovoNo"), QStringLiteral("+"));
    // An id of 0 means that no node is current, and InsereNo then gets nullopt instead of a
    // reference node. The new node is looked up by its id after the reload, and making it current
    // shows its fields through currentChanged.
    connect(novo, &QPushButton::clicked, this, [this] {
        const int atual = idNoAtual();
        const int id = InsereNo(editor_.documento(), atual ? std::optional<int>(atual) : std::nullopt);
        alterado();
        modeloSaida_->recarrega();
        trvSaida_->expandAll();
        trvSaida_->setCurrentIndex(modeloSaida_->indiceDoId(id));
        edtElemento_->setFocus();
    });
    auto *exclui = botao(pagina, QStringLiteral("btnExcluiNo"), QStringLiteral("-"));
    // ExcluiNo answers with the text of its refusal or with nothing. On a refusal the user sees
    // the text and the handler leaves before marking the document as changed or reloading the
    // tree.
    connect(exclui, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> recusa = ExcluiNo(editor_.documento(), idNoAtual())) {
            mostraMensagem(utility::TipoDialogo::Aviso, *recusa);
            return;
        }
        alterado();
        modeloSaida_->recarrega();
        trvSaida_->expandAll();
        mostraNo();
    });
    botoes->addWidget(novo);
    botoes->addWidget(exclui);
    arvore->addLayout(botoes);
    layout->addLayout(arvore, 2);

    auto *campos = new QFormLayout;
    edtElemento_ = nomeado(new QLineEdit(pagina), QStringLiteral("edtElemento"));
    // Its pop-up menu offers the commands' names (a loop is named after its command).
    edtElemento_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edtElemento_, &QWidget::customContextMenuRequested, this, [this](const QPoint &onde) {
        QMenu menu;
        for (const common::ComandoEntrada &c : editor_.documento().comandos) menu.addAction(c.nome);
        if (QAction *escolhida = menu.exec(edtElemento_->mapToGlobal(onde))) {
            // An ampersand in an action's text marks a keyboard shortcut, so it is removed before
            // the text becomes the element's name.
            edtElemento_->setText(escolhida->text().remove(u'&'));
            // setText does not emit textEdited, so the signal is sent by hand; otherwise the
            // chosen name would appear in the field but never reach the node or the tree.
            emit edtElemento_->textEdited(edtElemento_->text());
        }
    });
    edtValor_ = nomeado(new QLineEdit(pagina), QStringLiteral("edtValor"));
    edtValorCasoNulo_ = nomeado(new QLineEdit(pagina), QStringLiteral("edtValorCasoNulo"));
    cbxOcorrencia_ = nomeado(new QComboBox(pagina), QStringLiteral("cbxOcorrencia"));
    // The position in this list is the value kept in the node's ocorrencia: mostraNo sets the
    // index straight from it and treats 1 as a loop. The items therefore cannot be reordered
    // without changing what existing documents mean.
    cbxOcorrencia_->addItems({QStringLiteral("Elemento"), QStringLiteral("Grupo/Loop")});
    ckbObrigatorio_ = nomeado(new QCheckBox(QStringLiteral("Elemento Obrigatório"), pagina), QStringLiteral("ckbObrigatorio"));
    campos->addRow(QStringLiteral("Elemento"), edtElemento_);
    campos->addRow(QStringLiteral("Valor"), edtValor_);
    campos->addRow(QStringLiteral("Valor padrão caso o resulado do campo <Valor> seja vazio"), edtValorCasoNulo_);
    campos->addRow(QStringLiteral("Ocorrência"), cbxOcorrencia_);
    campos->addRow(QString(), ckbObrigatorio_);
    // A node being edited cannot be moved by a drop (AllowDrag).
    for (QLineEdit *campo : {edtElemento_, edtValor_, edtValorCasoNulo_}) {
        connect(campo, &QLineEdit::textEdited, this, [this] { modeloSaida_->setPermiteArrastar(false); });
        // editingFinished comes with Enter or when the field loses the focus, so dragging is
        // allowed again once the user leaves the field.
        connect(campo, &QLineEdit::editingFinished, this, [this] { modeloSaida_->setPermiteArrastar(true); });
    }
    // Common path of the node edits: it does nothing while the widgets are being filled or when no
    // node is current, and marks the document only after a real change. The function passed in
    // runs before editaNo returns, which is why callers may capture their text by reference.
    const auto editaNo = [this](std::function<void(common::NoSaida &)> muda) {
        if (mostrando_) return;
        if (common::NoSaida *no = noAtual()) {
            muda(*no);
            alterado();
        }
    };
    // The tree shows the element's name, so it is reloaded as the user types. The name is stored
    // first, while the node is still current; its id is then taken before recarrega, so that the
    // same node can be made current again from a new index.
    connect(edtElemento_, &QLineEdit::textEdited, this, [this, editaNo](const QString &texto) {
        editaNo([&texto](common::NoSaida &no) { no.descricao = texto; });
        const int id = idNoAtual();
        modeloSaida_->recarrega();
        trvSaida_->expandAll();
        trvSaida_->setCurrentIndex(modeloSaida_->indiceDoId(id));
    });
    connect(edtValor_, &QLineEdit::textEdited, this,
            [editaNo](const QString &texto) { editaNo([&texto](common::NoSaida &no) { no.valor = texto; }); });
    connect(edtValorCasoNulo_, &QLineEdit::textEdited, this, [editaNo](const QString &texto) {
        editaNo([&texto](common::NoSaida &no) { no.valorCasoNulo = texto; });
    });
    // toggled also fires when mostraNo sets the box, not only on a click; the check inside editaNo
    // is what separates the two.
    connect(ckbObrigatorio_, &QCheckBox::toggled, this, [editaNo](bool marcado) {
        editaNo([marcado](common::NoSaida &no) { no.obrigatorio = marcado ? kObrigatorioSim : kObrigatorioNao; });
    });
    // The kind of node decides which fields are enabled and which of the two grids is shown, so
    // the node is shown again after the change.
    connect(cbxOcorrencia_, &QComboBox::currentIndexChanged, this, [this, editaNo](int ocorrencia) {
        editaNo([ocorrencia](common::NoSaida &no) { TrocaOcorrencia(no, ocorrencia); });
        mostraNo();
    });
    grdAtributos_ = tabela(pagina, QStringLiteral("grdAtributos"), {"Campo", "Valor"});
    grdColunas_ = tabela(pagina, QStringLiteral("grdColunas"), {"Campo"});
    // Rebuilds both lists of the node from both grids, although only one grid is shown at a time.
    // This works because mostraNo fills both for the current node; leaving the hidden one unfilled
    // would erase its list at the next edit. Rows without items are kept as empty entries: two
    // attribute rows with only the first filled give that pair and one pair of empty texts.
    const auto guardaLinhas = [this, editaNo] {
        editaNo([this](common::NoSaida &no) {
            no.atributos.clear();
            for (int l = 0; l < grdAtributos_->rowCount(); ++l)
                no.atributos.append({celula(grdAtributos_, l, 0), celula(grdAtributos_, l, 1)});
            no.colunas.clear();
            for (int l = 0; l < grdColunas_->rowCount(); ++l) no.colunas.append(celula(grdColunas_, l, 0));
        });
    };
    connect(grdAtributos_, &QTableWidget::cellChanged, this, guardaLinhas);
    connect(grdColunas_, &QTableWidget::cellChanged, this, guardaLinhas);
    auto *maisLinha = botao(pagina, QStringLiteral("btnNovaLinha"), QStringLiteral("+"));
    // The grid in view tells whether the row is an attribute or a column. insertRow does not emit
    // cellChanged, so the new row enters the document only with the next change that runs
    // guardaLinhas.
    connect(maisLinha, &QPushButton::clicked, this, [this] {
        QTableWidget *grade = grdAtributos_->isVisible() ? grdAtributos_ : grdColunas_;
        grade->insertRow(grade->rowCount());
    });
    auto *menosLinha = botao(pagina, QStringLiteral("btnExcluiLinha"), QStringLiteral("-"));
    connect(menosLinha, &QPushButton::clicked, this, [this, guardaLinhas] {
        QTableWidget *grade = grdAtributos_->isVisible() ? grdAtributos_ : grdColunas_;
        // removeRow does not emit cellChanged either, hence the direct call of guardaLinhas below.
        // With no row selected currentRow() is -1 and nothing is removed.
        if (grade->currentRow() >= 0) grade->removeRow(grade->currentRow());
        guardaLinhas();
    });
    auto *detalhes = new QVBoxLayout;
    detalhes->addLayout(campos);
    detalhes->addWidget(grdAtributos_);
    detalhes->addWidget(grdColunas_);
    auto *botoesLinha = new QHBoxLayout;
    botoesLinha->addWidget(maisLinha);
    botoesLinha->addWidget(menosLinha);
    detalhes->addLayout(botoesLinha);
    layout->addLayout(detalhes, 3);
    return pagina;
}

QWidget *TfrmXMLConfig::criaFuncoes() {
    auto *pagina = nomeado(new QWidget, QStringLiteral("tsFuncoes"));
    auto *layout = new QHBoxLayout(pagina);
    lstFuncoes_ = nomeado(new QListWidget(pagina), QStringLiteral("lstFuncoes"));
    connect(lstFuncoes_, &QListWidget::currentRowChanged, this, [this] { mostraFuncao(); });
    auto *lista = new QVBoxLayout;
    lista->addWidget(lstFuncoes_);
    auto *botoes = new QHBoxLayout;
    auto *nova = botao(pagina, QStringLiteral("btnNovaFuncao"), QStringLiteral("+"));
    // The new function is taken to be the last row, since the list follows the document's order.
    // The focus goes to the source text because the name cannot be typed: it is derived from that
    // text.
    connect(nova, &QPushButton::clicked, this, [this] {
        CopiaFuncao(editor_.documento(), QString());
        alterado();
        mostraDocumento();
        lstFuncoes_->setCurrentRow(lstFuncoes_->count() - 1);
        memFuncao_->setFocus();
    });
    auto *exclui = botao(pagina, QStringLiteral("btnExcluiFuncao"), QStringLiteral("-"));
    connect(exclui, &QPushButton::clicked, this, [this] {
        const int id = idFuncaoAtual();
        editor_.documento().funcoes.removeIf([id](const common::FuncaoFonte &f) { return f.id == id; });
        alterado();
        mostraDocumento();
    });
    auto *testa = botao(pagina, QStringLiteral("btnTestarFuncao"), QStringLiteral("Testar função"));
    testa->setEnabled(modulos_ != nullptr);
    connect(testa, &QPushButton::clicked, this, &TfrmXMLConfig::btnTestarFuncaoClick);
    botoes->addWidget(nova);
    botoes->addWidget(exclui);
    botoes->addWidget(testa);
    lista->addLayout(botoes);
    layout->addLayout(lista, 1);

    auto *texto = new QVBoxLayout;
    edtNomeFuncao_ = nomeado(new QLineEdit(pagina), QStringLiteral("edtNomeFuncao"));
    // Read-only because the name is worked out from the source by FuncaoNome whenever the text
    // changes; a name typed here would have nowhere to go.
    edtNomeFuncao_->setReadOnly(true);
    // Its pop-up menu offers the library's functions: choosing one copies it into the document.
    edtNomeFuncao_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edtNomeFuncao_, &QWidget::customContextMenuRequested, this, [this](const QPoint &onde) {
        const QList<EditorLayout::FuncaoBiblioteca> biblioteca = editor_.BibliotecaFuncoes();
        QMenu menu;
        // Each action carries its position in the library list, so the choice does not depend on
        // the action's text and two functions with the same name stay distinct.
        for (qsizetype i = 0; i < biblioteca.size(); ++i) menu.addAction(biblioteca[i].nome)->setData(int(i));
        if (QAction *escolhida = menu.exec(edtNomeFuncao_->mapToGlobal(onde))) {
            editor_.IncluiFuncao(biblioteca[escolhida->data().toInt()]);
            mostraDocumento();
            lstFuncoes_->setCurrentRow(lstFuncoes_->count() - 1);
        }
    });
    memFuncao_ = nomeado(new QPlainTextEdit(pagina), QStringLiteral("memFuncao"));
    // Keeps source, name, name field and list item in step as the user types. The flag check is
    // needed because mostraFuncao sets the same text box, which emits textChanged too.
    connect(memFuncao_, &QPlainTextEdit::textChanged, this, [this] {
        if (mostrando_) return;
        const int id = idFuncaoAtual();
        for (common::FuncaoFonte &f : editor_.documento().funcoes) {
            if (f.id != id) continue;
            f.comando = memFuncao_->toPlainText();
            f.nome = common::FuncaoNome(f.comando);
            edtNomeFuncao_->setText(f.nome);
            if (lstFuncoes_->currentItem()) lstFuncoes_->currentItem()->setText(f.nome);
        }
        alterado();
    });
    texto->addWidget(edtNomeFuncao_);
    texto->addWidget(memFuncao_);
    layout->addLayout(texto, 3);
    return pagina;
}

QWidget *TfrmXMLConfig::criaResultado() {
    auto *pagina = nomeado(new QWidget, QStringLiteral("tsResultado"));
    auto *layout = new QVBoxLayout(pagina);
    grdResultado_ = nomeado(new QTableView(pagina), QStringLiteral("grdResultado"));
    layout->addWidget(grdResultado_);
    return pagina;
}

void TfrmXMLConfig::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Once the rows are loaded, showing the form again neither reloads them nor resets the widths.
    // While servicos() is still null, the next show tries again.
    if (editor_.servicos()) return;
    CarregaServicos();
    // The four widths have a fixed order, shared with GravaLarguras in closeEvent: tree, input
    // grid, its column 0 and its column 2. A change in one place must be made in the other, or a
    // saved width lands on the wrong item.
    const LargurasColunas larguras = LeLarguras({trvSaida_->width(), grdEntrada_->width(),
                                                 grdEntrada_->columnWidth(0), grdEntrada_->columnWidth(2)});
    trvSaida_->setMinimumWidth(larguras[0]);
    grdEntrada_->setMinimumWidth(larguras[1]);
    grdEntrada_->setColumnWidth(0, larguras[2]);
    grdEntrada_->setColumnWidth(2, larguras[3]);
    trvSaida_->expandAll();
}

// PodeFechar may refuse, and then the event is ignored: the form stays open and the widths are not
// saved.
void TfrmXMLConfig::closeEvent(QCloseEvent *event) {
    if (!editor_.PodeFechar()) {
        event->ignore();
        return;
    }
    GravaLarguras({trvSaida_->width(), grdEntrada_->width(), grdEntrada_->columnWidth(0), grdEntrada_->columnWidth(2)});
    QWidget::closeEvent(event);
}

// The bound widgets are detached before the load, so they do not follow the data set while the
// editor works on it. If the load fails the method leaves at once, with the widgets still detached
// and showing no rows.
void TfrmXMLConfig::CarregaServicos() {
    fonte_.setDataSet(nullptr);
    if (!editor_.CarregaServicos()) return;
    fonte_.setDataSet(editor_.servicos());
    // Only RecordChanged with a negative field number is taken as a change of the row; an event
    // that names a field, such as campo 2, does not reach linhaMudou.
    editor_.servicos()->addDataListener([this](dataset::DataEvent evento, int campo) {
        if (evento == dataset::DataEvent::RecordChanged && campo < 0) linhaMudou();
    });
    // Called by hand for the row that is current after the load, since the listener was added too
    // late to hear of it.
    linhaMudou();
}

// Reacts to a new current row. Events that arrive while the editor reports itself busy are
// ignored. VerificaTrocaServico is reached only with the maintenance tab open, so moving through
// the query grid does not ask for a document per row; abreManutencao makes up for that when the
// tab is opened.
void TfrmXMLConfig::linhaMudou() {
    if (editor_.ocupado()) return;
    if (pcPrincipal_->currentIndex() == 1 && editor_.VerificaTrocaServico()) mostraDocumento();
    atualizaPaginas();
}

// Unlike linhaMudou, it shows the document whatever VerificaTrocaServico answers, so the lists are
// filled even when the service is the same as before.
void TfrmXMLConfig::abreManutencao() {
    editor_.VerificaTrocaServico();
    mostraDocumento();
    atualizaPaginas();
}

// Two separate conditions apply: the row's TIPO_CONFIG decides whether the layout pages and the
// save button are visible, and the editor's configuravel() whether they can be used. The null and
// empty tests come first because the field is read from the current row.
void TfrmXMLConfig::atualizaPaginas() {
    const bool configuravel = editor_.servicos() && !editor_.servicos()->isEmpty() &&
                              editor_.servicos()->field(QStringLiteral("TIPO_CONFIG")).asString() == QStringLiteral("C");
    pcLayout_->setVisible(configuravel);
    btnAtualizaConfiguracao_->setVisible(configuravel);
    pcLayout_->setEnabled(editor_.configuravel());
    btnAtualizaConfiguracao_->setEnabled(editor_.configuravel());
}

// Rebuilds the lists from the document, trying to keep the current command and function. It must
// run after any insert, delete or move made directly in the document, as the widgets hold copies
// of its texts.
void TfrmXMLConfig::mostraDocumento() {
    mostrando_ = true;
    const common::LayoutDocument &d = editor_.documento();
    // A copy is sorted, so showing the document does not change the order of its entries. The
    // stable sort keeps document order among equal values: A, B and C with ordem 2, 1 and 1 are
    // shown as B, C, A.
    QList<common::VariavelEntrada> entradas = d.entradas;
    std::stable_sort(entradas.begin(), entradas.end(),
                     [](const common::VariavelEntrada &a, const common::VariavelEntrada &b) { return a.ordem < b.ordem; });
    grdEntrada_->setRowCount(int(entradas.size()));
    for (int l = 0; l < entradas.size(); ++l) {
        const common::VariavelEntrada &v = entradas[l];
        const QStringList textos{v.caminhoXml, v.variavel, v.atributos, v.atributoBuscar};
        for (int c = 0; c < textos.size(); ++c) grdEntrada_->setItem(l, c, new QTableWidgetItem(textos[c]));
        // The cellChanged handler and the buttons of the input page find the variable through this
        // id, so each row needs it on column 0.
        grdEntrada_->item(l, 0)->setData(Qt::UserRole, v.id);
        auto *multiplo = new QTableWidgetItem;
        // The item is not editable, so the cell offers the check box and no text editor.
        multiplo->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        multiplo->setCheckState(v.multiplo == kObrigatorioSim ? Qt::Checked : Qt::Unchecked);
        grdEntrada_->setItem(l, 4, multiplo);
    }
    // The lists keep their current rows when these are still there.
    const int comando = idComandoAtual();
    // The current id has to be read before this call, because clear() leaves the list without a
    // current item. If the command is gone, no item matches and the fields below end up empty.
    lstComandos_->clear();
    for (const common::ComandoEntrada &c : d.comandos) {
        auto *item = new QListWidgetItem(c.nome, lstComandos_);
        item->setData(Qt::UserRole, c.id);
        if (c.id == comando) lstComandos_->setCurrentItem(item);
    }
    const int funcao = idFuncaoAtual();
    lstFuncoes_->clear();
    for (const common::FuncaoFonte &f : d.funcoes) {
        auto *item = new QListWidgetItem(f.nome, lstFuncoes_);
        item->setData(Qt::UserRole, f.id);
        if (f.id == funcao) lstFuncoes_->setCurrentItem(item);
    }
    modeloSaida_->recarrega();
    trvSaida_->expandAll();
    mostrando_ = false;
    // Called directly because the list signals do not cover all cases: a list that was empty and
    // stays empty emits nothing, yet its fields must still match the document.
    mostraComando();
    mostraFuncao();
    mostraNo();
}

// The flag protects the stored text: clear() emits textChanged, and without the flag the handler
// in criaComando's place, the one of memComando_, would store an empty command before the loop
// below could read it. With no current command both fields stay empty.
void TfrmXMLConfig::mostraComando() {
    mostrando_ = true;
    const int id = idComandoAtual();
    edtNomeComando_->clear();
    memComando_->clear();
    for (const common::ComandoEntrada &c : editor_.documento().comandos) {
        if (c.id != id) continue;
        edtNomeComando_->setText(c.nome);
        memComando_->setPlainText(c.comando);
    }
    mostrando_ = false;
}

// Works as mostraComando does; here an unguarded clear() would cost the function both its source
// and its name, since the handler derives the name from the text.
void TfrmXMLConfig::mostraFuncao() {
    mostrando_ = true;
    const int id = idFuncaoAtual();
    edtNomeFuncao_->clear();
    memFuncao_->clear();
    for (const common::FuncaoFonte &f : editor_.documento().funcoes) {
        if (f.id != id) continue;
        edtNomeFuncao_->setText(f.nome);
        memFuncao_->setPlainText(f.comando);
    }
    mostrando_ = false;
}

// With no current node the fields show defaults: empty texts, "Elemento", the required box checked
// and an empty attribute grid.
void TfrmXMLConfig::mostraNo() {
    mostrando_ = true;
    const common::NoSaida *no = noAtual();
    edtElemento_->setText(no ? no->descricao : QString());
    edtValor_->setText(no ? no->valor : QString());
    edtValorCasoNulo_->setText(no ? no->valorCasoNulo : QString());
    cbxOcorrencia_->setCurrentIndex(no ? no->ocorrencia : 0);
    ckbObrigatorio_->setChecked(!no || no->obrigatorio == kObrigatorioSim);
    // A loop takes neither value, default value nor required mark, so those fields are disabled
    // for it and it lists columns instead of attributes. The row buttons of criaSaida rely on just
    // one of the two grids being shown.
    const bool laco = no && no->ocorrencia == 1;
    for (QWidget *campo : {static_cast<QWidget *>(edtValor_), static_cast<QWidget *>(edtValorCasoNulo_),
                           static_cast<QWidget *>(ckbObrigatorio_)})
        campo->setEnabled(!laco);
    grdAtributos_->setVisible(!laco);
    grdColunas_->setVisible(laco);
    grdAtributos_->setRowCount(no ? int(no->atributos.size()) : 0);
    // The test of no comes first in the condition because the size is read through that pointer.
    for (int l = 0; no && l < no->atributos.size(); ++l) {
        grdAtributos_->setItem(l, 0, new QTableWidgetItem(no->atributos[l].campo));
        grdAtributos_->setItem(l, 1, new QTableWidgetItem(no->atributos[l].valor));
    }
    grdColunas_->setRowCount(no ? int(no->colunas.size()) : 0);
    for (int l = 0; no && l < no->colunas.size(); ++l) grdColunas_->setItem(l, 0, new QTableWidgetItem(no->colunas[l]));
    mostrando_ = false;
}

// Callers treat 0 as no current node, as the insert button does when it passes nullopt to
// InsereNo.
int TfrmXMLConfig::idNoAtual() const {
    return modeloSaida_->idDoIndice(trvSaida_->currentIndex());
}

// Returns 0 when no command is selected; the loops that look for the id then find nothing,
// provided no entry has the id 0.
int TfrmXMLConfig::idComandoAtual() const {
    return lstComandos_->currentItem() ? lstComandos_->currentItem()->data(Qt::UserRole).toInt() : 0;
}

int TfrmXMLConfig::idFuncaoAtual() const {
    return lstFuncoes_->currentItem() ? lstFuncoes_->currentItem()->data(Qt::UserRole).toInt() : 0;
}

// Gives access to the node itself, so a change through the pointer is a change of the document. It
// can be null and should be asked for again after an insert, a delete or a reload rather than
// kept.
common::NoSaida *TfrmXMLConfig::noAtual() {
    return NoPorId(editor_.documento(), idNoAtual());
}

// Handlers may call this freely: while mostrando_ is set, the document is being shown and not
// edited, and no change is recorded.
void TfrmXMLConfig::alterado() {
    if (!mostrando_) editor_.marcaAlterado();
}

void TfrmXMLConfig::btnAtualizaConfiguracaoClick() {
    editor_.GravaConfiguracao(true);
}

void TfrmXMLConfig::btnTestarComandoClick() {
    const int id = idComandoAtual();
    // Without an engine an empty ResultadoFuncao is passed in place of one that runs the
    // functions.
    EditorLayout::TesteComando teste =
        editor_.TestaComando(id, modulos_ ? ResultadoDoTeste(*modulos_) : ResultadoFuncao());
    // The copy comes before the test of executado, so a command that was built but did not run
    // still reaches the clipboard and can be examined elsewhere.
    if (!teste.comando.isEmpty() && ckbAreaTransferencia_->isChecked())
        QApplication::clipboard()->setText(teste.comando);
    if (!teste.executado) return;
    // The view lets go of the old model before the data set under it is replaced; the new model is
    // attached only when it is complete.
    grdResultado_->setModel(nullptr);
    resultado_ = std::move(teste.linhas);
    modeloResultado_ = std::make_unique<dataset::TableModel>(*resultado_);
    modeloResultado_->setReadOnly(true);
    grdResultado_->setModel(modeloResultado_.get());
    pcLayout_->setCurrentIndex(3);
    // Makes the tested command current again by id, so the fields show the command whose rows are
    // on the result page.
    for (int i = 0; i < lstComandos_->count(); ++i)
        if (lstComandos_->item(i)->data(Qt::UserRole).toInt() == id) lstComandos_->setCurrentRow(i);
}

// The engine is tested here as well as on the button, because the method is public and can be
// called without a click. The function goes by name, together with the document's whole list of
// functions.
void TfrmXMLConfig::btnTestarFuncaoClick() {
    const int id = idFuncaoAtual();
    for (const common::FuncaoFonte &f : editor_.documento().funcoes)
        if (f.id == id && modulos_) TestaFuncaoDocumento(f.nome, true, editor_.documento().funcoes, *modulos_);
}

}  // namespace qxs::config
