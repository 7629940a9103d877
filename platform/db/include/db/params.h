#pragma once

#include "db/value.h"

#include <QString>
#include <initializer_list>
#include <vector>

namespace qxs::db {

struct Param {
    QString name;  // empty for a value bound by position
    Value value;
};

// The values bound to a statement. A statement names its parameters ":NAME" or marks them "?".
// Values with names bind to ":NAME" (names compare ignoring ASCII case); values without names bind in
// order, to the "?" marks or to the distinct names in the order they first appear. An empty text is
// bound as NULL on every database kind.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<Value> positional);

    Params &add(const Value &value);                       // the next positional value
    Params &set(const QString &name, const Value &value);  // replaces a value of the same name

    bool isEmpty() const { return items_.empty(); }
    const std::vector<Param> &items() const { return items_; }

private:
    std::vector<Param> items_;
};

}  // namespace qxs::db
