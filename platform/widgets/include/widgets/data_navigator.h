#pragma once

// The platform's data navigator: a bar of 12 buttons that move through and edit the set of a data source,
// each enabled by the set's state. The buttons, in the platform's order, are first, prior, next, last,
// insert, delete, edit, post, cancel, refresh, apply updates and cancel updates; VisibleButtons is a bit set
// in that order (1023: the first ten, the platform's default). The navigator follows its data source: whenever
// the source gets another data set (or none), the buttons act on and show the state of that set. A source that
// goes is let go.

#include <QWidget>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QToolButton;

namespace qxs::dataset {
class DataSource;
}

namespace qxs::dataset {
class ClientDataSet;
}

namespace qxs::widgets {

class SourceFollower;

class DataNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint VisibleButtons READ visibleButtons WRITE setVisibleButtons)

public:
    enum NavigateBtn {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh,
        nbApplyUpdates,
        nbCancelUpdates
    };
    Q_ENUM(NavigateBtn)
    static constexpr int kButtonCount = 12;
    static constexpr uint kDefaultButtons = 1023;
    // The VisibleButtons bit set of these buttons.
    static constexpr uint buttonSet(std::initializer_list<NavigateBtn> which) {
        uint bits = 0;
        for (const NavigateBtn b : which) bits |= 1u << b;
        return bits;
    }

    explicit DataNavigator(QWidget *parent = nullptr);
    ~DataNavigator() override;

    dataset::DataSource *dataSource() const;
    void setDataSource(dataset::DataSource *source);
    uint visibleButtons() const { return visible_; }
    void setVisibleButtons(uint buttons);
    QToolButton *button(NavigateBtn which) const { return buttons_[which]; }
    // Acts as a click on the button does.
    void btnClick(NavigateBtn which);

    // BeforeAction: runs before a button acts; false stops the button's own action (the form does the work).
    std::function<bool(NavigateBtn)> beforeAction;
    // OnClick: runs after a button has acted.
    std::function<void(NavigateBtn)> afterAction;

private:
    void updateButtons();
    void listen();
    void stopListening();

    std::array<QToolButton *, kButtonCount> buttons_{};
    std::unique_ptr<SourceFollower> source_;
    dataset::ClientDataSet *listened_ = nullptr;
    int listener_ = 0;
    uint visible_ = kDefaultButtons;
};

}  // namespace qxs::widgets
