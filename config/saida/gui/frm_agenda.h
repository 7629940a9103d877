#pragma once

// The schedule forms: `TfrmAgenda` ("Agenda de Processos"), `TfrmExcecoesAgenda` ("Exceções da Agenda de
// Processos"), the day's agenda `TfrmAgendaDia` ("Agenda Diária") and its filter dialog `TfrmFiltroAgDia`
// ("Selecione"). The controls only bind to the logic classes of config/agenda.h and the engine module's sets.

#include <QDialog>
#include <QWidget>
#include <optional>

#include "config/agenda.h"
#include "dataset/data_source.h"

class QComboBox;
class QDateEdit;

namespace qxs::config {

class TfrmAgenda : public QWidget {
    Q_OBJECT

public:
    explicit TfrmAgenda(services::TdmSvColExp &motor, QWidget *parent = nullptr);
    ~TfrmAgenda() override;

private:
    AgendaLogica logica_;
    dataset::DataSource dtsAgenda_;
};

class TfrmExcecoesAgenda : public QWidget {
    Q_OBJECT

public:
    explicit TfrmExcecoesAgenda(services::TdmSvColExp &motor, QWidget *parent = nullptr);
    ~TfrmExcecoesAgenda() override;

private:
    ExcecoesAgendaLogica logica_;
    dataset::DataSource dtsExcecoes_;
};

// The filter of the day's agenda: the two dates (today at the start) and the process list (empty at the
// start). Its logic is the values; OK gives them, Cancel gives none.
struct FiltroAgDiaLogica {
    explicit FiltroAgDiaLogica(client::TdmConexaoQxSZK &conexao);
    FiltroAgDia filtro;
    // The processes by description: (description, code).
    QList<std::pair<QString, QString>> processos;
};

class TfrmFiltroAgDia : public QDialog {
    Q_OBJECT

public:
    TfrmFiltroAgDia(FiltroAgDiaLogica &logica, QWidget *parent = nullptr);

private:
    void btnOkClick();

    FiltroAgDiaLogica &logica_;
    QDateEdit *edtDataInicial_;
    QDateEdit *edtDataFinal_;
    QComboBox *cbxProcesso_;
};

// Asks for the day's agenda filter through the modal-window interface; nullopt when cancelled.
std::optional<FiltroAgDia> pedeFiltroAgDia(client::TdmConexaoQxSZK &conexao);

class TfrmAgendaDia : public QWidget {
    Q_OBJECT

public:
    // FormShow: the filter dialog first, then the rows.
    TfrmAgendaDia(client::TdmConexaoQxSZK &conexao, services::TdmSvColExp &motor, QWidget *parent = nullptr);
    ~TfrmAgendaDia() override;

private:
    AgendaDiaLogica logica_;
    dataset::DataSource dtsAgDia_;
};

}  // namespace qxs::config
