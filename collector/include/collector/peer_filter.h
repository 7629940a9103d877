#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// Who may post to the collector: the loopback addresses 127.0.0.1 and ::1 always, and the addresses and
// ranges of the ini key IPS_PERMITIDOS ("10.1.2.3, 192.168.0.0/24, 2001:db8::/32"). An entry that is not
// an address or a range allows nothing.
namespace qxs::collector {

class PeerAllowList {
public:
    explicit PeerAllowList(const QString &ipsPermitidos);

    // The peer's address as the web server reports it; an IPv4 address written as an IPv6-mapped one
    // ("::ffff:10.1.2.3") is taken as IPv4.
    bool permite(const QString &remoteAddress) const;

    // The entries of the text that are neither an address nor a range (the installer refuses them).
    static QStringList entradasInvalidas(const QString &ipsPermitidos);

private:
    QList<QPair<QHostAddress, int>> ranges_;
};

}  // namespace qxs::collector
