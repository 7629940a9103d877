#pragma once

// The method catalogue: every server class, its methods with their parameters by ordinal, and its
// providers. One table serves both sides: the server's dispatcher refuses to start until every published
// entry has a handler and refuses every name that is not published; the client's MethodCall checks each
// call against the same table before it is sent.

#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "rpc/values.h"

namespace qxs::rpc {

enum class Direction {
    In,   // sent by the client
    Var,  // sent by the client and read back
    Out,  // only read back
};

struct ParamSpec {
    QString name;
    ParamType type;
    Direction direction;
};

inline ParamSpec inParam(const QString &name, ParamType type) {
    return {name, type, Direction::In};
}
inline ParamSpec varParam(const QString &name, ParamType type) {
    return {name, type, Direction::Var};
}
inline ParamSpec outParam(const QString &name, ParamType type) {
    return {name, type, Direction::Out};
}

struct MethodSpec {
    QString className;
    QString name;
    QList<ParamSpec> params;          // ordinals 0 .. params.size()-1
    std::optional<ParamType> result;  // read at ordinal params.size()
    bool published = true;

    // "Class.Method", case kept.
    QString wireName() const { return className + u'.' + name; }
    int resultOrdinal() const { return int(params.size()); }
};

struct ProviderSpec {
    QString className;
    QString name;
    bool allowsCommandText = false;  // the client may send its own statement
};

// Thrown for a name the catalogue does not know or does not publish, and for a table that is built twice
// with the same name.
class CatalogueError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Catalogue {
public:
    // Builder of one class's entries: catalogue.addClass("TdmX").method(...).provider(...).
    class ClassEntries {
    public:
        ClassEntries &method(const QString &name, std::initializer_list<ParamSpec> params = {},
                             std::optional<ParamType> result = std::nullopt);
        // Published by the server class but not callable (event handlers and the like): always refused.
        ClassEntries &unpublished(const QString &name, std::initializer_list<ParamSpec> params = {},
                                  std::optional<ParamType> result = std::nullopt);
        ClassEntries &provider(const QString &name, bool allowsCommandText);

    private:
        friend class Catalogue;
        ClassEntries(Catalogue &catalogue, const QString &className)
            : catalogue_(catalogue), className_(className) {}
        Catalogue &catalogue_;
        QString className_;
    };

    ClassEntries addClass(const QString &className);
    void add(const MethodSpec &method);
    void add(const ProviderSpec &provider);

    // nullptr when unknown. find() also returns unpublished entries.
    const MethodSpec *find(const QString &wireName) const;
    const MethodSpec &published(const QString &wireName) const;  // throws CatalogueError
    const ProviderSpec *findProvider(const QString &className, const QString &provider) const;
    bool hasClass(const QString &className) const { return classes_.contains(className); }

    const QList<MethodSpec> &methods() const { return methods_; }
    const QList<ProviderSpec> &providers() const { return providers_; }
    const QList<QString> &classes() const { return classes_; }

private:
    QList<QString> classes_;
    QList<MethodSpec> methods_;
    QList<ProviderSpec> providers_;
    QHash<QString, qsizetype> methodIndex_;
    QHash<QString, qsizetype> providerIndex_;
};

}  // namespace qxs::rpc
