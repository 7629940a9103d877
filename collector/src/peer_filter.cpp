/*
 * Decides whether a remote address may call, from a comma-separated list of addresses and subnets.
 * The constructor turns the entries into ranges once, and permite tests the peer against them. An
 * entry that does not parse is left out of the ranges without an error; entradasInvalidas repeats
 * the same split and parse to report it.
 */
#include "collector/peer_filter.h"

#include <optional>

namespace qxs::collector {

namespace {

QHostAddress enderecoDoPar(const QString &text) {
    QHostAddress address(text.trimmed());
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    if (ipv4 && address.protocol() == QAbstractSocket::IPv6Protocol) address = QHostAddress(v4);
    return address;
}

// One entry of IPS_PERMITIDOS as a range; nullopt when it is neither an address nor a range.
std::optional<QPair<QHostAddress, int>> faixa(const QString &text) {
    if (text.contains(QLatin1Char('/'))) {
        const QPair<QHostAddress, int> range = QHostAddress::parseSubnet(text);
        if (range.first.isNull()) return std::nullopt;
        return range;
    }
    const QHostAddress address(text);
    if (address.isNull()) return std::nullopt;
    return QPair<QHostAddress, int>{address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
}

QStringList entradas(const QString &ipsPermitidos) {
    QStringList lista;
    for (const QString &entry : ipsPermitidos.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty()) lista.append(entry.trimmed());
    return lista;
}

}  // namespace

PeerAllowList::PeerAllowList(const QString &ipsPermitidos) {
    for (const QString &text : entradas(ipsPermitidos))
        if (const auto range = faixa(text)) ranges_.append(*range);
}

QStringList PeerAllowList::entradasInvalidas(const QString &ipsPermitidos) {
    QStringList invalidas;
    for (const QString &text : entradas(ipsPermitidos))
        if (!faixa(text)) invalidas.append(text);
    return invalidas;
}

bool PeerAllowList::permite(const QString &remoteAddress) const {
    const QHostAddress peer = enderecoDoPar(remoteAddress);
    if (peer.isNull()) return false;
    if (peer == QHostAddress(QHostAddress::LocalHost) || peer == QHostAddress(QHostAddress::LocalHostIPv6))
        return true;
    for (const auto &range : ranges_)
        if (peer.isInSubnet(range)) return true;
    return false;
}

}  // namespace qxs::collector
