/*
 * Fills one of two help pages and slides the panel in and out. setConnectType chooses the page and
 * must run before startLoading, since the wireless page hides the spinner and startLoading does
 * not show it again. Both slides go through animateGeometry, which keeps a single current
 * animation in m_animation. The close button hides the panel rather than closing it, so the object
 * and its page survive for the next slide.
 */
#include "ConnectPanel.h"
#include "ui_ConnectPanel.h"

#include "LocalAddresses.h"
#include "QRCodeTool.h"
#include "UiLog.h"
#include "WirelessPayload.h"

#include <QPixmap>
#include <QPropertyAnimation>
#include <QThread>

namespace {

QString wirelessHelp()
{
    return QObject::tr(
        "1.Connect the computer and mobile phone to the same Wi Fi network<br><br>2.In order to ensure the quality "
        "of projection, it is recommended to switch to 5g band Wi Fi network<br><br>3.Open the mobile phone "
        "projection app, select the projection computer, scan the QR code of the computer<br><br>4.Select the "
        "screen quality on the mobile phone: open the mobile phone screen - upper right corner<br><br>Projection "
        "settings - Wireless projection - projection quality<br>");
}

QString usbHelp()
{
    return QObject::tr(
        "1.Using USB to connect computer and mobile phone<br><br>2.Select \"USB screen\" option for \"USB connection "
        "purpose\" on the mobile phone<br><br>3.After the computer recognizes the mobile phone, it starts to cast "
        "the screen<br>");
}

} // namespace

ConnectPanel::ConnectPanel(QWidget* parent)
    : QWidget(parent), ui(new Ui::ConnectPanel), m_qrTool(new QRCodeTool(this))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::SubWindow);
    setAttribute(Qt::WA_TranslucentBackground);
}

ConnectPanel::~ConnectPanel()
{
    delete ui;
}

QString ConnectPanel::getLocalIpList()
{
    return WirelessPayload::addressList(LocalAddresses::reachableIpv4());
}

// The QR code is a snapshot: addresses that change later appear only after another call with true.
// The USB page leaves the title text alone, so the caller sets it with setConnectTitle.
void ConnectPanel::setConnectType(bool isWireless)
{
    if (isWireless) {
        ui->connectTypeTitle->setText(QObject::tr("<H2>Wireless scanning and projection</H2>"));
        ui->connectTypeTitle->setAlignment(Qt::AlignCenter);
        ui->connectTypeText->setText(wirelessHelp());
        m_payload = WirelessPayload::payload(getLocalIpList(), QThread::idealThreadCount());
        // Drawn at the screen's own pixel density with whole-pixel modules,
        // so nothing scales (and blurs) the code on its way to the screen.
        const qreal dpr = devicePixelRatioF();
        // At a pixel ratio of 1.5 the picture is 180 device pixels wide and the last argument
        // below is 2. Setting the ratio on the pixmap brings it back to 120 logical pixels.
        const int side = qRound(kQrSide * dpr);
        QImage code = m_qrTool->createQRCodeWholeModules(WirelessPayload::encrypted(m_payload), side,
                                                         QColor(QStringLiteral("#000000")),
                                                         QColor(QStringLiteral("#ffffff")), qRound(dpr));
        // A failure is only logged: the null image becomes a null pixmap, which leaves the label
        // without a picture instead of showing an outdated code.
        if (code.isNull())
            qCWarning(lcUi) << "The wireless QR code cannot be made";
        QPixmap pixmap = QPixmap::fromImage(code);
        pixmap.setDevicePixelRatio(dpr);
        ui->connectTypeImage->setPixmap(pixmap);
        ui->connectTypeImage->setAlignment(Qt::AlignCenter);
        ui->connectTypeImage->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(255,255,255,255);}"));
        ui->loading->stop();
        ui->loading->hide();
    } else {
        m_payload.clear();
        ui->connectTypeTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ui->connectTypeText->setText(usbHelp());
        ui->connectTypeImage->setPixmap(QPixmap(QStringLiteral(":/image/window/usbConnected.png")));
        ui->connectTypeImage->setAlignment(Qt::AlignCenter);
        ui->connectTypeImage->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(0,0,0,0);}"));
        // The spinner is shown at rest; startLoading sets it turning.
        ui->loading->stop();
        ui->loading->show();
    }
}

void ConnectPanel::setConnectTitle(const QString& text)
{
    ui->connectTypeTitle->setText(text);
}

void ConnectPanel::startLoading()
{
    ui->loading->resize(32, 32);
    ui->loading->move(ui->loading->x(), 5);
    ui->loading->start(10);
}

void ConnectPanel::stopLoading()
{
    ui->loading->stop();
}

// Moves the panel but does not show it, so after a slide-out has hidden it the caller must also
// call show().
void ConnectPanel::slideIn(const QRect& start, const QRect& end)
{
    animateGeometry(start, end, false);
}

// No connect call is needed: setupUi connects slots by the pattern of their names, so renaming
// this one or the button breaks the link. A panel 300 wide at x 660 ends at x 960.
void ConnectPanel::on_closeButton_clicked()
{
    const QRect start = geometry();
    animateGeometry(start, start.translated(start.width(), 0), true);
}

void ConnectPanel::animateGeometry(const QRect& start, const QRect& end, bool hideAtEnd)
{
    // One animation at a time: a slide-out that starts while the slide-in
    // still runs takes over from where the panel is.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
    }
    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(500);
    m_animation->setStartValue(start);
    m_animation->setEndValue(end);
    // The lambda keeps its own pointer because m_animation may have moved on when it runs. The
    // comparison stops a replaced slide-out from hiding a panel that is sliding in again.
    QPropertyAnimation* animation = m_animation;
    connect(animation, &QPropertyAnimation::finished, this, [this, animation, hideAtEnd] {
        if (hideAtEnd && m_animation == animation)
            hide();
    });
    animation->start();
}
