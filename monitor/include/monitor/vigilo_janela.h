#pragma once

// `TfrmVigilo`: Vigilo's main window over VigiloLogica: the clock, "Refresh" and "Configurar", the grid of
// the status monitor with image columns, the dealer list with "Todos", and the status panel.

#include <QMainWindow>
#include <QStyledItemDelegate>
#include <memory>

#include "dataset/table_model.h"
#include "monitor/vigilo.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qxs::monitor {

inline const QString kTituloVigilo = QStringLiteral("Monitor dos Serviços da Camada de Integração");

// The four status images (active, stopped, stopping, starting), drawn.
QIcon imagemStatus(int imagem);

// A column of labelled images: the value's image and its label; a value without a label shows empty.
class DelegadoImagem : public QStyledItemDelegate {
public:
    DelegadoImagem(ColunaImagem coluna, QObject *parent) : QStyledItemDelegate(parent), coluna_(coluna) {}
    QString displayText(const QVariant &valor, const QLocale &local) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *opcao, const QModelIndex &indice) const override;

private:
    ColunaImagem coluna_;
};

class TfrmVigilo : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmVigilo(VigiloLogica &logica, QWidget *parent = nullptr);
    ~TfrmVigilo() override;

    // The start-up; false when the program must end.
    bool FormShow();
    void cxbtnConfigClick();

    QTableView *grade() const { return grade_; }

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    void liga(dataset::ClientDataSet *monitor);

    VigiloLogica &logica_;
    QLabel *lblAgora_;
    QPushButton *btnRefresh_;
    QTableView *grade_;
    QLineEdit *edtDNS_;
    QCheckBox *chkTodos_;
    QLabel *pnlBottom_;
    std::unique_ptr<dataset::TableModel> modelo_;
};

}  // namespace qxs::monitor
