#pragma once
// The PC's IPv4 addresses a phone on the same network can reach, best
// first: addresses of interfaces that are up, running and not loopback, the
// physical ones (a device under /sys/class/net/<name>/device: Wi-Fi,
// Ethernet) before virtual ones (container and VM bridges, tunnels), each
// group in the platform's order. Interfaces that are down come never.
//
// Thread: any. No state.

#include <QHostAddress>
#include <QList>
#include <QString>

class LocalAddresses
{
public:
    struct Interface {
        QString name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool physical = false;
        QList<QHostAddress> addresses;
    };

    // The interfaces as the system lists them now.
    static QList<Interface> current();
    // The reachable IPv4 addresses of `interfaces`, ordered as above;
    // 127.0.0.1 and addresses without an IPv4 form are left out.
    static QList<QHostAddress> reachableIpv4(const QList<Interface>& interfaces);
    static QList<QHostAddress> reachableIpv4() { return reachableIpv4(current()); }
    // A network device backed by hardware (it has a device link in sysfs).
    static bool isPhysical(const QString& interfaceName, const QString& sysClassNet = QStringLiteral("/sys/class/net"));
};
