#pragma once

// The monitor table view `TfrmMntMonitor` ("Tabela de Monitoramento"): the rows of QXS_MONITOR with their
// stored status, a navigator that deletes (written at once) and refreshes (the list read again), "Fechar".

#include <QWidget>

#include "config/mnt_registros.h"
#include "dataset/data_source.h"

namespace qxs::config {

class TfrmMntMonitor : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMntMonitor(client::TdmConexaoQxSZK &conexao, QWidget *parent = nullptr);
    ~TfrmMntMonitor() override;

    MntMonitorLogica &logica() { return logica_; }

private:
    void CarregaMonitor();

    MntMonitorLogica logica_;
    dataset::DataSource dtsMonitor_;
};

}  // namespace qxs::config
