#pragma once
// The text the wireless QR code carries: how the phone's projection app
// finds this PC. "vemko:" + three "a.b.c.d#" addresses (filled up with
// "0.0.0.0#") + ":27183" + ":60:" + ("1:0" with more than two logical
// processors, else "2:20") + ":q", encrypted by Utils::encryptText before it
// is drawn.
//
// Thread: any. No state.

#include <QHostAddress>
#include <QList>
#include <QString>

class WirelessPayload
{
public:
    // The address field: the first three IPv4 addresses of `addresses` in
    // their order (127.0.0.1 and addresses without an IPv4 form skipped),
    // each followed by "#", then "0.0.0.0#" for each one missing.
    static QString addressList(const QList<QHostAddress>& addresses);
    static QString payload(const QString& addressList, int idealThreadCount);
    // The payload for this PC now: its reachable addresses (LocalAddresses)
    // and QThread::idealThreadCount().
    static QString current();
    // What the QR code encodes: the encrypted payload (lower-case hex).
    static QString encrypted(const QString& payload);
};
