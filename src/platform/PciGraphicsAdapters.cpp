/*
 * Lists display adapters by reading the class, vendor and device files of each PCI device, then
 * looking the ids up in a pci.ids text. The constructor settles which database to use, and
 * adapters() reads it only once a display device turns up. Names that cannot be found are replaced
 * by the hexadecimal ids, so a missing database still leaves usable descriptions.
 */
#include "PciGraphicsAdapters.h"

#include "ProcFile.h"

#include <QDir>
#include <QFile>

namespace {

bool parseHexId(const QByteArray& text, quint16* id)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 16); // accepts the "0x" prefix
    // The upper limit prevents the cast below from cutting a larger number down to a wrong id. On
    // failure *id is left untouched.
    if (!ok || value > 0xFFFF)
        return false;
    *id = quint16(value);
    return true;
}

} // namespace

PciGraphicsAdapters::PciGraphicsAdapters(const QString& root, const QString& pciIds)
    : m_root(root), m_pciIds(pciIds)
{
    // A path given by the caller is used as it is, even if no file exists there. When neither
    // candidate exists the path stays empty and the lookup runs on empty text.
    if (m_pciIds.isEmpty()) {
        for (const char* candidate : {"usr/share/misc/pci.ids", "usr/share/hwdata/pci.ids"}) {
            const QString path = ProcFile::join(m_root, QString::fromLatin1(candidate));
            if (QFile::exists(path)) {
                m_pciIds = path;
                break;
            }
        }
    }
}

bool PciGraphicsAdapters::isDisplayClass(const QByteArray& classText)
{
    bool ok = false;
    const uint value = classText.trimmed().toUInt(&ok, 16);
    if (!ok)
        return false;
    // The low byte is the programming interface and does not matter here: 0x030200 shifted by 8
    // gives 0x0302, a 3D controller.
    const uint classAndSubclass = value >> 8;
    return classAndSubclass == 0x0300 || classAndSubclass == 0x0302 || classAndSubclass == 0x0380;
}

void PciGraphicsAdapters::lookupNames(const QByteArray& pciIds, quint16 vendorId, quint16 deviceId,
                                      QString* vendorName, QString* deviceName)
{
    vendorName->clear();
    deviceName->clear();
    // Vendor lines: "vvvv  Name"; device lines below them: "\tdddd  Name";
    // subsystem lines: "\t\t...". The class list at the end starts with "C ".
    const QByteArray vendorKey = QByteArray::number(vendorId, 16).rightJustified(4, '0');
    // Padding matches the four-digit ids of the file, so 0x46 becomes "0046". The file's side is
    // lowercased for the comparison.
    const QByteArray deviceKey = QByteArray::number(deviceId, 16).rightJustified(4, '0');
    bool inVendor = false;
    int pos = 0;
    while (pos < pciIds.size()) {
        int end = pciIds.indexOf('\n', pos);
        // The last line may lack a newline; pos then passes the end and the loop stops.
        if (end < 0)
            end = pciIds.size();
        const QByteArray line = pciIds.mid(pos, end - pos);
        pos = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('\t')) {
            // Device ids are unique only within a vendor, so lines before the wanted vendor are
            // skipped. In "\t1234  Name" the id starts at 1 and the name follows from 5.
            if (inVendor && !line.startsWith("\t\t") && line.mid(1, 4).toLower() == deviceKey) {
                *deviceName = QString::fromUtf8(line.mid(5).trimmed());
                return;
            }
            continue;
        }
        // The vendor name is already set at this point, so the caller gets it with an empty device
        // name.
        if (inVendor)
            return; // the next vendor: the device is not listed
        if (line.left(4).toLower() == vendorKey && line.size() > 4 && line.at(4) == ' ') {
            *vendorName = QString::fromUtf8(line.mid(4).trimmed());
            inVendor = true;
        }
    }
}

QString PciGraphicsAdapters::describe(quint16 vendorId, quint16 deviceId, const QString& vendorName,
                                      const QString& deviceName)
{
    // Zero padding keeps four digits: id 0xab reads "Vendor 00ab".
    const QString vendor = vendorName.isEmpty()
        ? QStringLiteral("Vendor %1").arg(vendorId, 4, 16, QLatin1Char('0'))
        : vendorName;
    const QString device = deviceName.isEmpty()
        ? QStringLiteral("Device %1").arg(deviceId, 4, 16, QLatin1Char('0'))
        : deviceName;
    return vendor + QLatin1Char(' ') + device;
}

QList<PciGraphicsAdapters::Adapter> PciGraphicsAdapters::adapters() const
{
    QList<Adapter> result;
    const QDir devices(ProcFile::join(m_root, QStringLiteral("sys/bus/pci/devices")));
    QByteArray pciIds;
    bool pciIdsRead = false;
    const QStringList entries = devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& address : entries) {
        const QString dir = devices.filePath(address) + QLatin1Char('/');
        // Checked first, so a device of another class costs one small read.
        if (!isDisplayClass(ProcFile::read(dir + QStringLiteral("class"), 64)))
            continue;
        Adapter adapter;
        // A device with an unreadable id is left out rather than listed with id 0.
        if (!parseHexId(ProcFile::read(dir + QStringLiteral("vendor"), 64), &adapter.vendorId)
            || !parseHexId(ProcFile::read(dir + QStringLiteral("device"), 64), &adapter.deviceId))
            continue;
        if (!pciIdsRead && !m_pciIds.isEmpty()) {
            pciIds = ProcFile::read(m_pciIds, 64 * 1024 * 1024);
            // Set even when the read returned nothing, so a failed read is not repeated for each
            // adapter.
            pciIdsRead = true;
        }
        QString vendorName, deviceName;
        lookupNames(pciIds, adapter.vendorId, adapter.deviceId, &vendorName, &deviceName);
        adapter.description = describe(adapter.vendorId, adapter.deviceId, vendorName, deviceName);
        result.append(adapter);
    }
    return result;
}
