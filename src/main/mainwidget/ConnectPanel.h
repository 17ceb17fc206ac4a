#pragma once
// The connection help panel the main window slides in over its right side
// while no phone is connected: the USB page (how to connect by cable, the
// stage the USB connection flow has reached, a spinner) or the wireless page
// (the QR code the phone's projection app scans, carrying this PC's
// addresses and port, encrypted).
//
// Thread: GUI only. Ownership: a child of the main window, made on first use
// and kept; it deletes itself when closed. Owns its form and QR maker.
// Units: pixels; animations in ms.

#include <QRect>
#include <QString>
#include <QWidget>

namespace Ui {
class ConnectPanel;
}
class QPropertyAnimation;
class QRCodeTool;

class ConnectPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectPanel(QWidget* parent);
    ~ConnectPanel() override;

    // Fills the wireless page (true: QR code from the addresses of this
    // moment) or the USB page (false).
    void setConnectType(bool isWireless);
    void setConnectTitle(const QString& text);
    void startLoading();
    void stopLoading();
    // Animates the geometry from start to end in 500 ms.
    void slideIn(const QRect& start, const QRect& end);
    // The address field of the payload.
    QString getLocalIpList();

    // The payload of the QR code now shown, before encryption (empty on the
    // USB page).
    QString shownPayload() const { return m_payload; }

    // Side of the QR picture in logical pixels.
    static constexpr int kQrSide = 120;

public slots:
    // Slides the panel out to the right in 500 ms, then hides it.
    void on_closeButton_clicked();

private:
    void animateGeometry(const QRect& start, const QRect& end, bool hideAtEnd);

    Ui::ConnectPanel* ui;
    QRCodeTool* m_qrTool;
    QPropertyAnimation* m_animation = nullptr;
    QString m_payload;
};
