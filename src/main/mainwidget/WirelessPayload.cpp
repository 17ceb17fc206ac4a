/*
 * Builds the QR text in stages: the address field is put together first, payload() wraps it in the
 * fixed fields and the processor-dependent one, and encrypted() is a separate last step, so
 * current() returns plain text that still has to be encrypted.
 */
#include "WirelessPayload.h"

#include "LocalAddresses.h"
#include "Utils.h"

#include <QThread>

QString WirelessPayload::addressList(const QList<QHostAddress>& addresses)
{
    QString text;
    int count = 0;
    for (const QHostAddress& a : addresses) {
        if (count >= 3)
            break;
        bool isV4 = false;
        const quint32 v4 = a.toIPv4Address(&isV4);
        // The all-zero address is skipped because the same text marks an empty slot below.
        if (!isV4 || v4 == 0 || QHostAddress(v4) == QHostAddress(QHostAddress::LocalHost))
            continue;
        text += QHostAddress(v4).toString() + QLatin1Char('#');
        ++count;
    }
    for (; count < 3; ++count)
        text += QStringLiteral("0.0.0.0#");
    return text;
}

QString WirelessPayload::payload(const QString& addressList, int idealThreadCount)
{
    return QStringLiteral("vemko:") + addressList + QStringLiteral(":27183") + QStringLiteral(":60:")
        + (idealThreadCount > 2 ? QStringLiteral("1:0") : QStringLiteral("2:20")) + QStringLiteral(":q");
}

QString WirelessPayload::current()
{
    return payload(addressList(LocalAddresses::reachableIpv4()), QThread::idealThreadCount());
}

QString WirelessPayload::encrypted(const QString& payload) { return Utils::encryptText(payload); }
