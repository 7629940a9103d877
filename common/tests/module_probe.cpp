// A shared library that embeds the shared base routines, to check that code running inside a library
// answers for the library and not for the program that loaded it.
#include "common/module_info.h"
#include "files/file_version.h"

QXS_FILE_VERSION(2, 1, 0, 7);

[[gnu::visibility("default")]] QString probeCaminhoModulo() {
    return qxs::common::CaminhoModulo();
}
[[gnu::visibility("default")]] QString probeNomeArquivoIni() {
    return qxs::common::NomeArquivoIni();
}
[[gnu::visibility("default")]] QString probeVersaoArquivo() {
    return qxs::common::VersaoArquivo();
}
