/*
 * Keeps the lists of remote classes, methods and providers, with an index by text key for each of
 * the last two. Entries come in through addClass() and the chained ClassEntries calls, or directly
 * through add(), and are looked up by wire name or by class and provider. A class is listed once,
 * however many entries name it, while a repeated method or provider throws CatalogueError.
 */
#include "rpc/catalogue.h"

namespace qxs::rpc {

namespace {

QString providerKey(const QString &className, const QString &provider) {
    return className + u'.' + provider;
}

}  // namespace

Catalogue::ClassEntries &Catalogue::ClassEntries::method(const QString &name,
                                                         std::initializer_list<ParamSpec> params,
                                                         std::optional<ParamType> result) {
    catalogue_.add(MethodSpec{className_, name, QList<ParamSpec>(params), result, true});
    return *this;
}

Catalogue::ClassEntries &Catalogue::ClassEntries::unpublished(const QString &name,
                                                              std::initializer_list<ParamSpec> params,
                                                              std::optional<ParamType> result) {
    catalogue_.add(MethodSpec{className_, name, QList<ParamSpec>(params), result, false});
    return *this;
}

Catalogue::ClassEntries &Catalogue::ClassEntries::provider(const QString &name, bool allowsCommandText) {
    catalogue_.add(ProviderSpec{className_, name, allowsCommandText});
    return *this;
}

Catalogue::ClassEntries Catalogue::addClass(const QString &className) {
    if (!classes_.contains(className)) classes_.append(className);
    return ClassEntries(*this, className);
}

void Catalogue::add(const MethodSpec &method) {
    const QString key = method.wireName();
    // The check comes before any change, so a refused duplicate leaves the catalogue as it was.
    if (methodIndex_.contains(key)) throw CatalogueError("method listed twice: " + key.toStdString());
    if (!classes_.contains(method.className)) classes_.append(method.className);
    // The index holds the position the entry is about to take, so this must run before the append:
    // the first method gets 0.
    methodIndex_.insert(key, methods_.size());
    methods_.append(method);
}

void Catalogue::add(const ProviderSpec &provider) {
    const QString key = providerKey(provider.className, provider.name);
    if (providerIndex_.contains(key)) throw CatalogueError("provider listed twice: " + key.toStdString());
    if (!classes_.contains(provider.className)) classes_.append(provider.className);
    providerIndex_.insert(key, providers_.size());
    providers_.append(provider);
}

// The pointer leads into methods_, so a later add() may move the entry and leave it dangling.
const MethodSpec *Catalogue::find(const QString &wireName) const {
    const auto it = methodIndex_.constFind(wireName);
    return it == methodIndex_.constEnd() ? nullptr : &methods_[*it];
}

// Unknown and unpublished methods fail alike here, whereas find() returns both kinds of listed
// method.
const MethodSpec &Catalogue::published(const QString &wireName) const {
    const MethodSpec *spec = find(wireName);
    if (!spec || !spec->published) throw CatalogueError("no published method " + wireName.toStdString());
    return *spec;
}

const ProviderSpec *Catalogue::findProvider(const QString &className, const QString &provider) const {
    const auto it = providerIndex_.constFind(providerKey(className, provider));
    return it == providerIndex_.constEnd() ? nullptr : &providers_[*it];
}

}  // namespace qxs::rpc
