/*
 * Asks an outside shared library whether a state registration is consistent, and checks zone codes
 * on its own. inscEstValida converts both texts first, then finds the library through the registry
 * or a default name, and loads and unloads it within the call. Failures to load or to find the
 * entry point are thrown, so false means that the library itself refused the pair.
 */
#include "utility/state_registration.h"

#include <dlfcn.h>

#include <QByteArray>
#include <cstdint>
#include <stdexcept>

#include "rtl/codepage.h"
#include "settings/registry.h"

namespace qxs::utility {

namespace {

using Consiste = std::int32_t (*)(const char *, const char *);

// The outside library, loaded for the life of the object.
class Biblioteca {
public:
    explicit Biblioteca(const QString &arquivo)
        : handle_(dlopen(arquivo.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {
        // Throwing from the constructor means that the destructor does not run, so dlclose never
        // receives a null handle.
        if (handle_ == nullptr) throw std::runtime_error("Dll não carregada");
    }
    ~Biblioteca() { dlclose(handle_); }
    Biblioteca(const Biblioteca &) = delete;
    Biblioteca &operator=(const Biblioteca &) = delete;
    void *simbolo(const char *nome) const { return dlsym(handle_, nome); }

private:
    void *handle_;
};

QString arquivoDaBiblioteca() {
    const QString configurado = settings::Registry(settings::Hive::Machine)
                                    .readString(QString::fromLatin1(kChaveInscricao),
                                                QString::fromLatin1(kValorInscricao), QString());
    return configurado.isEmpty() ? QString::fromLatin1(kBibliotecaInscricaoPadrao) : configurado;
}

QByteArray textoAnsi(const QString &texto) {
    // The library takes C strings, which end at the first null character, so the rest of such a
    // text would be lost unnoticed.
    if (texto.contains(QChar(u'\0')))
        throw std::invalid_argument("Texto com o caractere nulo não pode ir para a biblioteca de inscrição");
    return rtl::toCodePage(texto, rtl::kCodePageWindowsLatin1);
}

}  // namespace

bool inscEstValida(const QString &primeiro, const QString &segundo) {
    const QByteArray a = textoAnsi(primeiro);
    const QByteArray b = textoAnsi(segundo);
    const QString arquivo = arquivoDaBiblioteca();
    const Biblioteca biblioteca(arquivo);
    const auto consiste = reinterpret_cast<Consiste>(biblioteca.simbolo("ConsisteInscricaoEstadual"));
    if (consiste == nullptr) {
        throw std::runtime_error(
            QStringLiteral("Ponto de entrada ConsisteInscricaoEstadual não encontrado em %1")
                .arg(arquivo)
                .toStdString());
    }
    return consiste(a.constData(), b.constData()) == 0;
}

QString validaZona(const QString &zona) {
    // Accepts up to two characters from A-Z and 0-9; lower case is refused. A refusal returns an
    // empty string, as does an empty zone.
    if (zona.size() > 2) return {};
    for (const QChar c : zona) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return {};
    }
    return zona;
}

}  // namespace qxs::utility
