/*
 * Builds a bar of tool buttons that moves through, edits and saves the data set of a data source.
 * A click goes through btnClick, which asks beforeAction, runs the set's own method and then calls
 * afterAction. The enabled states come back the other way: the set's data events and the
 * follower's callback both end in updateButtons. The set listened to is remembered apart from the
 * source, so stopListening has to run before listen whenever the set changes.
 */
#include "widgets/data_navigator.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QToolButton>

#include "dataset/data_source.h"
#include "rtl/errors.h"
#include "source_follower.h"

namespace qxs::widgets {

// The default bar is the first ten buttons, each bit at its button's place.
static_assert(DataNavigator::buttonSet({DataNavigator::nbFirst, DataNavigator::nbPrior, DataNavigator::nbNext,
                                        DataNavigator::nbLast, DataNavigator::nbInsert,
                                        DataNavigator::nbDelete, DataNavigator::nbEdit, DataNavigator::nbPost,
                                        DataNavigator::nbCancel, DataNavigator::nbRefresh}) ==
              DataNavigator::kDefaultButtons);
// Post is button 7 and CancelUpdates button 11, so the mask is 0x80 + 0x800 = 0x880.
static_assert(DataNavigator::buttonSet({DataNavigator::nbPost, DataNavigator::nbCancelUpdates}) == 0x880u);

namespace {

struct Face {
    const char *name;
    const char *glyph;
    const char *hint;
};

// Rows stand in the order of the button numbers: the constructor uses one index for the face, the
// widget and the NavigateBtn passed on a click, so a row out of place would label another button's
// action.
constexpr std::array<Face, DataNavigator::kButtonCount> kFaces{{
    {"First", "|<", "Primeiro"},
    {"Prior", "<", "Anterior"},
    {"Next", ">", "Próximo"},
    {"Last", ">|", "Último"},
    {"Insert", "+", "Inserir"},
    {"Delete", "-", "Excluir"},
    {"Edit", "^", "Editar"},
    {"Post", "\u2713", "Gravar"},
    {"Cancel", "x", "Cancelar"},
    {"Refresh", "\u21bb", "Atualizar"},
    {"ApplyUpdates", "\u2191", "Aplicar alterações"},
    {"CancelUpdates", "\u21b6", "Cancelar alterações"},
}};

}  // namespace

DataNavigator::DataNavigator(QWidget *parent)
    : QWidget(parent), source_(std::make_unique<SourceFollower>(this, [this] {
          stopListening();
          listen();
          updateButtons();
      })) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kFaces[i].name));
        b->setText(QString::fromUtf8(kFaces[i].glyph));
        b->setToolTip(QString::fromUtf8(kFaces[i].hint));
        // An error of the set stops here because exceptions must not pass through Qt's event loop.
        // It also leaves btnClick before afterAction and the closing updateButtons.
        connect(b, &QToolButton::clicked, this, [this, i] {
            try {
                btnClick(NavigateBtn(i));
            } catch (const std::exception &e) {
                qWarning().noquote() << rtl::errorText(e);
            }
        });
        layout->addWidget(b);
        buttons_[i] = b;
    }
    setVisibleButtons(kDefaultButtons);
}

// The listener captures this widget, so a set that lives longer must not keep it.
DataNavigator::~DataNavigator() {
    stopListening();
}

dataset::DataSource *DataNavigator::dataSource() const {
    return source_->dataSource();
}

// The follower keeps quiet while its own setDataSource runs, so the change of listener and the
// refresh are done here by hand.
void DataNavigator::setDataSource(dataset::DataSource *source) {
    stopListening();
    source_->setDataSource(source);
    listen();
    updateButtons();
}

void DataNavigator::listen() {
    listened_ = source_->dataSet();
    if (listened_) listener_ = listened_->addDataListener([this](dataset::DataEvent, int) { updateButtons(); });
}

void DataNavigator::stopListening() {
    if (listened_) listened_->removeDataListener(listener_);
    listened_ = nullptr;
    listener_ = 0;
}

void DataNavigator::setVisibleButtons(uint buttons) {
    visible_ = buttons;
    for (int i = 0; i < kButtonCount; ++i) buttons_[i]->setVisible((buttons >> i) & 1u);
}

// Without an active set all buttons go grey. In a browsing set of 3 rows at row 1, First and Prior
// are off while Next and Last are on; at row 3 it is the reverse. Whatever active state is not
// Browse counts as editing and leaves just Post and Cancel enabled.
void DataNavigator::updateButtons() {
    dataset::ClientDataSet *set = source_->dataSet();
    const bool active = set && set->isActive();
    const bool browsing = active && set->state() == dataset::DataSetState::Browse;
    const bool editing = active && !browsing;
    const bool canWrite = active && !set->readOnly();
    const bool hasRows = active && !set->isEmpty();
    const bool atFirst = !active || set->recNo() <= 1;
    const bool atLast = !active || set->recNo() >= set->recordCount();
    const bool changes = active && set->changeCount() > 0;
    const std::array<bool, kButtonCount> enabled{
        browsing && !atFirst, browsing && !atFirst, browsing && !atLast, browsing && !atLast,
        browsing && canWrite, browsing && canWrite && hasRows, browsing && canWrite && hasRows,
        editing, editing, browsing, browsing && changes, browsing && changes};
    for (int i = 0; i < kButtonCount; ++i) buttons_[i]->setEnabled(enabled[i]);
}

// Without an active set neither hook is called. When beforeAction returns false, the action and
// afterAction are both skipped, but the buttons are still brought up to date.
void DataNavigator::btnClick(NavigateBtn which) {
    dataset::ClientDataSet *set = source_->dataSet();
    if (!set || !set->isActive()) return;
    if (beforeAction && !beforeAction(which)) {
        updateButtons();
        return;
    }
    switch (which) {
        case nbFirst: set->first(); break;
        case nbPrior: set->prior(); break;
        case nbNext: set->next(); break;
        case nbLast: set->last(); break;
        case nbInsert: set->insert(); break;
        case nbDelete: set->deleteRecord(); break;
        case nbEdit: set->edit(); break;
        case nbPost: set->post(); break;
        case nbCancel: set->cancel(); break;
        case nbRefresh:
            if (set->remote().client) set->open();  // a set of its own rows has nothing to read again
            break;
        case nbApplyUpdates: set->applyUpdates(0); break;
        case nbCancelUpdates: set->cancelUpdates(); break;
    }
    if (afterAction) afterAction(which);
    updateButtons();
}

}  // namespace qxs::widgets
