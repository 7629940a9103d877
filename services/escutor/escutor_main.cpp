// Escutor: the listener service UEscutor. A widgets application only for "/install", whose dialog asks for
// the server and the dealer number when a display is there.
#include <memory>

#include "escutor/svr_listener.h"
#include "files/file_version.h"
#include "services/config/frm_config.h"

QXS_FILE_VERSION(1, 0, 0, 3);

int main(int argc, char **argv) {
    const std::unique_ptr<QCoreApplication> app = qxs::services::config::CriaAplicacaoServico(argc, argv);
    qxs::escutor::TUEscutor servico;
    return qxs::service::runService(qxs::escutor::definicaoServico(), servico);
}
