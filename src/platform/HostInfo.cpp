/*
 * Asks Qt for the workstation's host name and for an IPv4 address others on the network may know
 * it by.
 */
#include "platform/HostInfo.h"
#include <QHostInfo>
#include <QNetworkInterface>

QString LocalHostName() { return QHostInfo::localHostName(); }

QString LocalIPv4Address() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : interfaces) {
        const auto flags = itf.flags();
        // An interface must be both up and running: one enabled but without a working link is
        // passed over, as is the loopback.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = itf.addressEntries();
        for (const QNetworkAddressEntry& e : entries) {
            const QHostAddress a = e.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}
