/*
 * Finds and loads the companion library that sits beside this one and hands out its function
 * table. The path is built from the folder this library was mapped from; the loaded library must
 * then export the table function and report a large enough table. The outcome, success or failure,
 * is kept for the life of the process, and callers choose between a null pointer and an exception.
 */
#include "companion_loader.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <stdexcept>

namespace qxs::utility {
namespace {

struct Companheira {
    const TabelaFerrix01Qt *tabela = nullptr;
    QString erro;
};

// This library's folder, from the file the dynamic loader mapped it from.
QString pastaDestaBiblioteca() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&tabelaFerrix01Qt), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

Companheira carrega() {
    Companheira companheira;
    const QString pasta = pastaDestaBiblioteca();
    if (pasta.isEmpty()) {
        companheira.erro = QStringLiteral("Pasta de libFerrix01.so não encontrada");
        return companheira;
    }
    const QString caminho = pasta + QLatin1Char('/') + QLatin1String(kBibliotecaFerrix01Qt);
    // RTLD_NOW resolves the symbols here, so a missing one is a load error and not a crash at a
    // later call. RTLD_LOCAL keeps the companion's symbols out of later lookups by other
    // libraries.
    void *biblioteca = ::dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == nullptr) {
        companheira.erro = QString::fromLocal8Bit(::dlerror());
        return companheira;
    }
    const auto funcao = reinterpret_cast<FnTabelaFerrix01Qt>(::dlsym(biblioteca, kTabelaFerrix01Qt));
    std::int32_t tamanho = 0;
    const TabelaFerrix01Qt *tabela = funcao != nullptr ? funcao(&tamanho) : nullptr;
    // A smaller table would lack its last entries, and reading them would run past its end. A
    // larger one is accepted.
    if (tabela == nullptr || tamanho < static_cast<std::int32_t>(sizeof(TabelaFerrix01Qt))) {
        companheira.erro = caminho + QStringLiteral(": tabela de funções ausente ou incompleta");
        return companheira;  // the library stays mapped: nothing else may run from it
    }
    companheira.tabela = tabela;
    return companheira;
}

}  // namespace

const TabelaFerrix01Qt *tabelaFerrix01Qt(QString *erro) {
    // A failed load is remembered too: later calls return the same message without trying again.
    static std::once_flag uma;
    static Companheira companheira;
    std::call_once(uma, [] { companheira = carrega(); });
    if (companheira.tabela == nullptr && erro != nullptr) *erro = companheira.erro;
    return companheira.tabela;
}

const TabelaFerrix01Qt &tabelaFerrix01QtOuErro() {
    QString erro;
    const TabelaFerrix01Qt *companheira = tabelaFerrix01Qt(&erro);
    if (companheira == nullptr) throw std::runtime_error(erro.toStdString());
    return *companheira;
}

}  // namespace qxs::utility
