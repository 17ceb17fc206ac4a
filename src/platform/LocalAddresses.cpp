/*
 * Takes a snapshot of the network interfaces in current() and filters it in reachableIpv4(). The
 * filter works only on the plain structs, so made-up interface lists can be passed in. An
 * interface's flags and its physical mark decide whether and where its addresses appear.
 */
#include "LocalAddresses.h"

#include <QFileInfo>
#include <QNetworkInterface>

QList<LocalAddresses::Interface> LocalAddresses::current()
{
    QList<Interface> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& ni : all) {
        Interface i;
        i.name = ni.name();
        const QNetworkInterface::InterfaceFlags flags = ni.flags();
        i.up = flags.testFlag(QNetworkInterface::IsUp);
        i.running = flags.testFlag(QNetworkInterface::IsRunning);
        i.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        i.physical = isPhysical(i.name);
        for (const QNetworkAddressEntry& entry : ni.addressEntries())
            i.addresses.append(entry.ip());
        result.append(i);
    }
    return result;
}

QList<QHostAddress> LocalAddresses::reachableIpv4(const QList<Interface>& interfaces)
{
    QList<QHostAddress> physical;
    QList<QHostAddress> virtualOnes;
    for (const Interface& i : interfaces) {
        if (!i.up || !i.running || i.loopback)
            continue;
        for (const QHostAddress& a : i.addresses) {
            bool isV4 = false;
            const quint32 v4 = a.toIPv4Address(&isV4);
            // IPv4-mapped IPv6 addresses convert too and come out as plain IPv4. The zero test
            // drops the unspecified address 0.0.0.0.
            if (!isV4 || v4 == 0 || a.isLoopback())
                continue;
            (i.physical ? physical : virtualOnes).append(QHostAddress(v4));
        }
    }
    // Two lists keep the given order within each group, with no sorting needed.
    return physical + virtualOnes;
}

bool LocalAddresses::isPhysical(const QString& interfaceName, const QString& sysClassNet)
{
    // An empty name would otherwise test a "device" entry directly under the class folder.
    return !interfaceName.isEmpty() && QFileInfo::exists(sysClassNet + QLatin1Char('/') + interfaceName + QStringLiteral("/device"));
}
