/*
 * Lets the user edit the server parameters in a modal dialog and hands back a new structure. The
 * constructor fills the fields from the given parameters, valores() rebuilds a structure from the
 * fields, and the continue button accepts only when ConfereParametros finds no error in it. The
 * structure passed in is never changed here, so the caller has to fetch valores() after
 * acceptance.
 */
#include "setup/frm_mnt_parametro.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "utility/dialogs.h"
#include "widgets/radio_group.h"

namespace qxs::setup {
namespace {

// The folder fields' width in average characters of their font: 360 pixels at the 6-pixel characters of a
// 9-point font, wider on a display with a larger font.
constexpr int kLarguraPastaCaracteres = 60;

// The parent pai owns the returned field and deletes it with the dialog.
QLineEdit *edicao(const char *nome, const QString &texto, QWidget *pai) {
    auto *e = new QLineEdit(texto, pai);
    e->setObjectName(QLatin1String(nome));
    e->setMinimumWidth(kLarguraPastaCaracteres * e->fontMetrics().averageCharWidth());
    return e;
}

widgets::RadioGroup *grupo(const char *nome, const QString &titulo, const QStringList &itens, int indice,
                           QWidget *pai) {
    auto *g = new widgets::RadioGroup(pai);
    g->setObjectName(QLatin1String(nome));
    g->setTitle(titulo);
    g->setItems(itens);
    // The index is set after the items, so it is applied to a group that already has its choices.
    g->setItemIndex(indice);
    return g;
}

}  // namespace

// scripts_ keeps the script list because the radio group gives back only an index; valores() needs
// both to return a complete structure.
TfrmMntParametro::TfrmMntParametro(const ParametrosServidor &p, QWidget *parent)
    : QDialog(parent), scripts_(p.scripts) {
    setObjectName(QStringLiteral("frmMntParametro"));
    setWindowTitle(QStringLiteral("Parâmetros do Servidor"));
    edtPastaAtuDN = edicao("edtPastaAtuDN", p.pastaAtuDN, this);
    edtPastaAtuDN->setToolTip(QStringLiteral(
        "Pasta visível pelo servidor de aplicação e pelo DN, para esta pasta o instalador irá copiar os arquivos que "
        "depois serão copiados para a máquina que fica junto a Zelbox"));
    edtPastaPrograma = edicao("edtPastaPrograma", p.pastaPrograma, this);
    edtPastaServicoWEB = edicao("edtPastaServicoWEB", p.pastaServicoWeb, this);
    edtIpsPermitidos = edicao("edtIpsPermitidos", p.ipsPermitidos, this);
    // The order of the items is part of the data: index 0 is what GravaParametros stores as
    // kTipoAplicacao, and any other index is stored as kTipoServico.
    rgTipoServidor = grupo("rgTipoServidor", QStringLiteral("Tipo Servidor de Aplicação"),
                           {QStringLiteral("Aplicação"), QStringLiteral("Serviço")}, p.tipoServidor, this);
    // Here too the position counts: index 1 (IIS) is stored as "I" and index 0 (Apache) as "A", so
    // reordering the items would change what is saved.
    rgTipoServicoWeb = grupo("rgTipoServicoWeb", QStringLiteral("Tipo Serviço Web"),
                             {QStringLiteral("Apache"), QStringLiteral("IIS")}, p.tipoServicoWeb, this);
    // The items are p.scripts in their own order, so the chosen index can be used directly on that
    // list, as ScriptEscolhido does.
    rgScript = grupo("rgScript", QStringLiteral("Script a ser rodado"), p.scripts, p.script, this);
    btnVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
    btnContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    btnContinuar->setObjectName(QStringLiteral("btnContinuar"));
    btnContinuar->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    // Builds one row of label, field and browse button. The row builder itself may capture by
    // reference since it runs only within the constructor, but the click handler outlives it and
    // therefore copies the edit pointer.
    const auto linhaPasta = [&](const QString &rotulo, QLineEdit *edit, const char *botao) {
        layout->addWidget(new QLabel(rotulo, this));
        auto *linha = new QHBoxLayout;
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(botao));
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this, [this, edit] { escolhePasta(edit); });
        linha->addWidget(edit);
        linha->addWidget(b);
        layout->addLayout(linha);
    };
    linhaPasta(QStringLiteral("Pasta de atualização onde serão copiados os arquivos que ficarão junto a Zelbox"),
               edtPastaAtuDN, "btnPastaAtuDN");
    linhaPasta(QStringLiteral("Pasta dos programas servidores (mesma rede do servidor de Banco de Dados)"),
               edtPastaPrograma, "btnPastaPrograma");
    linhaPasta(QStringLiteral("Pasta dos serviços web servidores (mesma rede do servidor de Banco de Dados)"),
               edtPastaServicoWEB, "btnPastaServicoWEB");
    auto *tipos = new QHBoxLayout;
    tipos->addWidget(rgTipoServidor);
    tipos->addWidget(rgTipoServicoWeb);
    layout->addLayout(tipos);
    layout->addWidget(rgScript);
    layout->addWidget(new QLabel(QStringLiteral("Endereços que podem chamar o serviço web (IPS_PERMITIDOS)"), this));
    layout->addWidget(edtIpsPermitidos);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnVoltar);
    botoes->addWidget(btnContinuar);
    layout->addLayout(botoes);
    // Going back rejects without any check, so invalid addresses never keep the user in the
    // dialog.
    connect(btnVoltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnContinuar, &QPushButton::clicked, this, [this] { btnContinuarClick(); });
}

// The texts are returned exactly as typed; a trailing slash is removed only later, when
// GravaParametros stores the folders.
ParametrosServidor TfrmMntParametro::valores() const {
    ParametrosServidor p;
    p.pastaAtuDN = edtPastaAtuDN->text();
    p.pastaPrograma = edtPastaPrograma->text();
    p.pastaServicoWeb = edtPastaServicoWEB->text();
    p.ipsPermitidos = edtIpsPermitidos->text();
    p.tipoServidor = rgTipoServidor->itemIndex();
    p.tipoServicoWeb = rgTipoServicoWeb->itemIndex();
    p.scripts = scripts_;
    p.script = rgScript->itemIndex();
    return p;
}

void TfrmMntParametro::escolhePasta(QLineEdit *edit) {
    const QString atual = edit->text();
    // The question is asked only for a typed folder that is missing; an empty field goes straight
    // to the folder picker.
    if (!atual.isEmpty() && !QDir(atual).exists()) {
        utility::Dialogo pergunta;
        pergunta.tipo = utility::TipoDialogo::Confirmacao;
        pergunta.texto = QStringLiteral("A pasta [") + atual + QStringLiteral("] não existe. Deseja criá-la?");
        pergunta.botoes = utility::BotaoSim | utility::BotaoNao;
        pergunta.padrao = utility::BotaoNao;
        // mkpath also creates missing parent folders. With either answer the picker opens next.
        if (utility::mostraDialogo(pergunta) == utility::BotaoSim) QDir().mkpath(atual);
    }
    const QString escolhida = QFileDialog::getExistingDirectory(this, QString(), atual);
    // A cancelled picker returns an empty string, and the field then keeps its text.
    if (!escolhida.isEmpty()) edit->setText(escolhida);
}

void TfrmMntParametro::btnContinuarClick() {
    if (const auto erro = ConfereParametros(valores())) {
        utility::mostraErro(*erro);
        // ConfereParametros checks nothing but the allowed addresses, so the focus can go to that
        // field for every error it reports. Another check added there would need its own focus
        // target.
        edtIpsPermitidos->setFocus();
        return;
    }
    accept();
}

}  // namespace qxs::setup
