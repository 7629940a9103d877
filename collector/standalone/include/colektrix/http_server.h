#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "collector/module_profile.h"

// Colektrix's own HTTP server: every request, whatever its method, goes to a new web module (and so a new
// data module) of the collector's profile, with the URL's path as the path info. It serves on a thread of its
// own with a pool of workers, one request per worker at a time. A body over 16 MiB gets 413 (as the web
// server's limit for Colektra); an error that escapes the web module answers 500 with its message.
namespace qxs::colektrix {

inline constexpr std::size_t kTamanhoMaximoCorpo = 16 * 1024 * 1024;

class ServidorHttp {
public:
    explicit ServidorHttp(collector::ModuleProfile profile);
    ~ServidorHttp();  // stops
    ServidorHttp(const ServidorHttp &) = delete;
    ServidorHttp &operator=(const ServidorHttp &) = delete;

    // Binds the address and port and starts serving; the reason when the port cannot be bound, also when
    // another server holds it (the server stays inactive). Nothing happens while it is active.
    std::optional<QString> inicia(const QString &endereco, int porta);
    // Stops taking connections and returns once the requests in hand are answered.
    void para();
    bool ativo() const;

private:
    struct Estado;
    collector::ModuleProfile profile_;
    std::unique_ptr<Estado> estado_;
};

}  // namespace qxs::colektrix
