/*
 * Collects statement values in order; an empty name marks a positional one.
 */
#include "db/params.h"

#include "ascii.h"

namespace qxs::db {

Params::Params(std::initializer_list<Value> positional) {
    for (const Value &v : positional) items_.push_back({QString(), v});
}

Params &Params::add(const Value &value) {
    items_.push_back({QString(), value});
    return *this;
}

// Overwrites the first entry of that name in place, so its position stays and no duplicate arises.
Params &Params::set(const QString &name, const Value &value) {
    for (Param &p : items_) {
        if (detail::sameNameAscii(p.name, name)) {
            p.value = value;
            return *this;
        }
    }
    items_.push_back({name, value});
    return *this;
}

}  // namespace qxs::db
