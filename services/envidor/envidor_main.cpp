// Envidor: the sender service USrvQxS. A widgets application only for "/install", whose dialog asks for the
// server and the dealer number when a display is there.
#include <memory>

#include "envidor/srv_qxs.h"
#include "files/file_version.h"
#include "services/config/frm_config.h"

QXS_FILE_VERSION(1, 0, 0, 4);

int main(int argc, char **argv) {
    const std::unique_ptr<QCoreApplication> app = qxs::services::config::CriaAplicacaoServico(argc, argv);
    qxs::envidor::TUSrvQxS servico;
    return qxs::service::runService(qxs::envidor::definicaoServico(), servico);
}
