#pragma once
// Tells when a USB device of one maker is plugged in or removed: a udev
// monitor on the subsystem "usb" (whole devices, not their interfaces),
// filtered by the vendor id. Where no udev daemon runs (containers, CI) it
// logs that once and reports nothing.
//
// Thread: GUI (the monitor's socket is read from the event loop).
// Ownership: owns its udev context and monitor. Units: vendor and product
// ids as four lower-case hexadecimal digits.

#include <QObject>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

class UsbHotplugWatcher : public QObject
{
    Q_OBJECT
public:
    // vendorId: four hexadecimal digits, either case ("2C9E").
    explicit UsbHotplugWatcher(const QString& vendorId, QObject* parent = nullptr);
    ~UsbHotplugWatcher() override;

    // Starts watching; false (logged once per process) when no udev daemon
    // can be reached.
    bool start();
    bool isWatching() const { return m_notifier != nullptr; }

    // The vendor and product ids of a udev event's properties: ID_VENDOR_ID /
    // ID_MODEL_ID, else the PRODUCT property ("vvvv/pppp/bcd" in hexadecimal
    // without leading zeros), four lower-case digits each; empty when absent.
    static QString vendorFrom(const QString& idVendor, const QString& product);
    static QString productFrom(const QString& idModel, const QString& product);
    // The maker's vendor id matches, in either case.
    static bool matchesVendor(const QString& vendorId, const QString& wanted);

signals:
    // arrival true for "add", false for "remove"; ids as above; serial is
    // the device's serial text when udev knows it.
    void deviceChanged(bool arrival, const QString& vendorId, const QString& productId, const QString& serial);

private:
    void onReadable();

    QString m_vendorId;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};
