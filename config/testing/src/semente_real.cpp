#include "config/testing/semente_real.h"

#include <QFile>

#include "config_script/importa_configuracao.h"
#include "testsupport/temp_dir.h"

namespace qxs::config::testing {

QString importaSementeReal(client::TdmConexaoQxSZK &conexao) {
    // The import writes its log beside the script: a copy in a folder of the test's own.
    const qxs::testing::TempDir pasta;
    const QString copia = pasta.file(QStringLiteral("ScriptZK.sql"));
    if (!QFile::copy(QStringLiteral(QXS_SEMENTE_REAL), copia))
        return QStringLiteral("the seed cannot be copied from ") + QStringLiteral(QXS_SEMENTE_REAL);
    const ResultadoImportacao resultado = ImportaConfiguracao(conexao, copia, false, nullptr, true, false);
    if (resultado.gravada) return {};
    return resultado.erro.isEmpty() ? QStringLiteral("the seed was not imported") : resultado.erro;
}

}  // namespace qxs::config::testing
