#include "collector/peer_filter.h"

namespace qxs::collector {

namespace {

QHostAddress enderecoDoPar(const QString &text) {
    QHostAddress address(text.trimmed());
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    if (ipv4 && address.protocol() == QAbstractSocket::IPv6Protocol) address = QHostAddress(v4);
    return address;
}

}  // namespace

PeerAllowList::PeerAllowList(const QString &ipsPermitidos) {
    for (const QString &entry : ipsPermitidos.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = entry.trimmed();
        if (text.isEmpty()) continue;
        if (text.contains(QLatin1Char('/'))) {
            const QPair<QHostAddress, int> range = QHostAddress::parseSubnet(text);
            if (!range.first.isNull()) ranges_.append(range);
            continue;
        }
        const QHostAddress address(text);
        if (address.isNull()) continue;
        ranges_.append({address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128});
    }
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
