/*
 * Listens to the udev daemon's events for whole USB devices and reports those of one vendor as a
 * signal. start() builds the chain of context, monitor and socket notifier; the event loop then
 * calls onReadable() when the socket has data. There the ids are normalised by the static helpers
 * before the vendor is compared. The notifier is made last, so its presence marks a running watch.
 */
#include "UsbHotplugWatcher.h"

#include "FoundationLog.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>

#include <libudev.h>

#include <atomic>

namespace {

std::atomic<bool> gLoggedNoUdev{false};

void logNoUdevOnce(const char* why)
{
    // exchange() returns the old value, so just one caller sees false and logs, even with several
    // watchers.
    if (!gLoggedNoUdev.exchange(true))
        qCInfo(lcFoundation) << "USB watch off:" << why << "- a replugged phone is not noticed";
}

// Pads and lower-cases: "5C6" becomes "05c6". Empty text, non-hexadecimal text and values above
// ffff give an empty string.
QString fourHex(const QString& text)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, 16);
    if (!ok || v > 0xffff)
        return QString();
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

// "5c6/9091/200" yields "05c6" at index 0 and "9091" at index 1; text without a slash yields
// nothing.
QString productField(const QString& product, int index)
{
    const QStringList parts = product.split(QLatin1Char('/'));
    return parts.size() >= 2 && index < parts.size() ? fourHex(parts.at(index)) : QString();
}

} // namespace

UsbHotplugWatcher::UsbHotplugWatcher(const QString& vendorId, QObject* parent)
    : QObject(parent), m_vendorId(vendorId)
{
}

UsbHotplugWatcher::~UsbHotplugWatcher()
{
    // Deleted by hand because QObject would delete its children only after this body, when the
    // monitor has already closed the descriptor the notifier watches.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

QString UsbHotplugWatcher::vendorFrom(const QString& idVendor, const QString& product)
{
    const QString id = fourHex(idVendor);
    return id.isEmpty() ? productField(product, 0) : id;
}

QString UsbHotplugWatcher::productFrom(const QString& idModel, const QString& product)
{
    const QString id = fourHex(idModel);
    return id.isEmpty() ? productField(product, 1) : id;
}

bool UsbHotplugWatcher::matchesVendor(const QString& vendorId, const QString& wanted)
{
    // Both empty checks matter: contains() is true for an empty needle, so an unset vendor would
    // match every device.
    return !vendorId.isEmpty() && !wanted.isEmpty() && vendorId.contains(wanted, Qt::CaseInsensitive);
}

bool UsbHotplugWatcher::start()
{
    if (m_notifier)
        return true;
    // The kernel's own events carry no udev properties and may come before
    // udev has set the device up; only the udev daemon's are listened to, and
    // it keeps its control socket here while it runs.
    if (!QFileInfo::exists(QStringLiteral("/run/udev/control"))) {
        logNoUdevOnce("no udev daemon");
        return false;
    }
    m_udev = udev_new();
    if (!m_udev) {
        logNoUdevOnce("no udev context");
        return false;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filter is added before receiving is enabled, so no unfiltered event gets queued.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        logNoUdevOnce("the udev monitor cannot be opened");
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        return false;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UsbHotplugWatcher::onReadable);
    return true;
}

void UsbHotplugWatcher::onReadable()
{
    // Takes one event per call; the notifier fires again while more are waiting. The returned
    // device is a reference that must be dropped on every path.
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    // An absent property comes back as a null pointer, which fromUtf8() turns into a null string.
    auto property = [device](const char* name) {
        return QString::fromUtf8(udev_device_get_property_value(device, name));
    };
    const QString action = QString::fromUtf8(udev_device_get_action(device));
    const QString product = property("PRODUCT");
    const QString vendor = vendorFrom(property("ID_VENDOR_ID"), product);
    const QString model = productFrom(property("ID_MODEL_ID"), product);
    const QString serial = property("ID_SERIAL_SHORT");
    // The strings above are copies, so the device can go before the early returns below.
    udev_device_unref(device);
    // udev also sends actions such as "change" and "bind", which are neither arrival nor removal.
    if (action != QLatin1String("add") && action != QLatin1String("remove"))
        return;
    if (!matchesVendor(vendor, m_vendorId))
        return;
    emit deviceChanged(action == QLatin1String("add"), vendor, model, serial);
}
