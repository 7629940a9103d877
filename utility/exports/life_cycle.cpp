// Exports of the life cycle and version family.
#include <QObject>

#include "ferrix01.h"
#include "utility/aplicacao.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

void DLL_InicializaUtils01(void) {
    abi::executa([] { inicializaUtils01(); });
}

void DLL_FinalizaUtils01(void) {
    abi::executa([] { finalizaUtils01(); });
}

void DLL_AtualizaTAplicacaoUtils01(void *aplicacao) {
    // The cast from void * checks nothing: the caller must pass an address that was taken from a
    // QObject pointer. The address of another base of the same object would give a wrong pointer.
    abi::executa([&] { atualizaTAplicacaoUtils01(static_cast<QObject *>(aplicacao)); });
}

void DLL_VersaoUtils01(FxTexto *resultado) {
    abi::devolveTexto(resultado, [] { return versaoUtils01(); });
}
