#pragma once

#include <QDialog>

class QLabel;

namespace qxs::config {

// The About box `TAboutBox` ("Sobre"): the program's icon and name, the version label set when shown, two
// further labels (the second empty) and OK.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QLabel *Version_;
};

}  // namespace qxs::config
