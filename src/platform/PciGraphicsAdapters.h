#pragma once
// Graphics adapters of a Linux system: the PCI devices under
// /sys/bus/pci/devices whose class is VGA (0x0300), 3D (0x0302) or other
// display controller (0x0380), named from the pci.ids database.
// Thread: any. Root "/" reads the running system; tests use a fixture tree
// and their own pci.ids.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class PciGraphicsAdapters
{
public:
    struct Adapter
    {
        quint16 vendorId = 0;
        quint16 deviceId = 0;
        QString description; // "Vendor name Device name", or the ids when unknown
    };

    // pciIds empty: the first of the system's pci.ids files that exists.
    explicit PciGraphicsAdapters(const QString& root = QStringLiteral("/"),
                                 const QString& pciIds = QString());

    // In the order of their PCI addresses.
    QList<Adapter> adapters() const;

    // Pure pieces.
    static bool isDisplayClass(const QByteArray& classText);
    // Vendor and device names from the text of a pci.ids file; empty when
    // the vendor (or device) is not listed.
    static void lookupNames(const QByteArray& pciIds, quint16 vendorId, quint16 deviceId,
                            QString* vendorName, QString* deviceName);
    static QString describe(quint16 vendorId, quint16 deviceId, const QString& vendorName,
                            const QString& deviceName);

private:
    QString m_root;
    QString m_pciIds;
};
