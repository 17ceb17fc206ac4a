// The connection help panel as a user sees it: the wireless page's QR code
// (read back with zbarimg, the payload built from this PC's addresses), the
// USB page with its spinner, and the slide in and out beside a 960-wide
// window. The payload rules run as a table.
#include "ConnectPanel.h"
#include "QRCodeTool.h"
#include "Utils.h"
#include "VCycleProgress.h"
#include "WirelessPayload.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// zbarimg's reading of an image, or empty.
QString decodeQr(const QImage& image, const QString& dir)
{
    // Each call overwrites the same file, so images are decoded one after the other.
    const QString file = dir + "/qr.png";
    if (!image.save(file))
        return QString();
    QProcess zbar;
    // --raw leaves out the code type before the text, and -q the summary, so the output is the
    // bare content.
    zbar.start("zbarimg", {"--raw", "-q", file});
    // Also false when the program could not be started; the caller then compares against an empty
    // text and fails.
    if (!zbar.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

// Needed before the type can be a column of a data table and be fetched from it.
Q_DECLARE_METATYPE(QList<QHostAddress>)

class TestConnectPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addressList_data();
    void addressList();
    void payloadThreads();
    void cipherText();
    void wirelessPage();
    void qrCodeReadsBack_data();
    void qrCodeReadsBack();
    void usbPage();
    void slideInAndOut();

private:
    QTemporaryDir m_dir;
};

void TestConnectPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checked up front, since without the reader each decode would fail as if the code itself were
    // bad.
    QVERIFY2(QStandardPaths::findExecutable("zbarimg").size(), "zbar-tools is part of the set-up");
}

void TestConnectPanel::addressList_data()
{
    QTest::addColumn<QList<QHostAddress>>("addresses");
    QTest::addColumn<QString>("list");
    QTest::newRow("loopback and v6 skipped")
        << QList<QHostAddress>{QHostAddress("127.0.0.1"), QHostAddress("192.168.1.5"), QHostAddress("fe80::1")}
        << "192.168.1.5#0.0.0.0#0.0.0.0#";
    QTest::newRow("first three of four")
        << QList<QHostAddress>{QHostAddress("10.0.0.1"), QHostAddress("10.0.0.2"), QHostAddress("10.0.0.3"),
                               QHostAddress("10.0.0.4")}
        << "10.0.0.1#10.0.0.2#10.0.0.3#";
    QTest::newRow("none") << QList<QHostAddress>{} << "0.0.0.0#0.0.0.0#0.0.0.0#";
    // An IPv4 address wrapped in IPv6 form counts as IPv4 and is written in its short form.
    QTest::newRow("v4-mapped") << QList<QHostAddress>{QHostAddress("::ffff:192.168.7.7")}
                               << "192.168.7.7#0.0.0.0#0.0.0.0#";
}

void TestConnectPanel::addressList()
{
    QFETCH(QList<QHostAddress>, addresses);
    QFETCH(QString, list);
    QCOMPARE(WirelessPayload::addressList(addresses), list);
}

// The second argument, a thread count, picks the fields before the final q: 3 and 8 give 1:0,
// while 1 and 2 give 2:20. The change lies between 2 and 3.
void TestConnectPanel::payloadThreads()
{
    const QString list = WirelessPayload::addressList({QHostAddress("192.168.1.5")});
    QCOMPARE(WirelessPayload::payload(list, 8), QString("vemko:192.168.1.5#0.0.0.0#0.0.0.0#:27183:60:1:0:q"));
    QCOMPARE(WirelessPayload::payload(list, 3), QString("vemko:192.168.1.5#0.0.0.0#0.0.0.0#:27183:60:1:0:q"));
    QCOMPARE(WirelessPayload::payload(WirelessPayload::addressList({}), 2),
             QString("vemko:0.0.0.0#0.0.0.0#0.0.0.0#:27183:60:2:20:q"));
    QCOMPARE(WirelessPayload::payload(list, 1), QString("vemko:192.168.1.5#0.0.0.0#0.0.0.0#:27183:60:2:20:q"));
}

void TestConnectPanel::cipherText()
{
    const QString payload = "vemko:192.168.1.5#0.0.0.0#0.0.0.0#:27183:60:1:0:q";
    QCOMPARE(payload.toUtf8().size(), 49);
    const QString cipher = WirelessPayload::encrypted(payload);
    // 128 hex digits are 64 bytes, which is the 49 bytes of the payload rounded up to a multiple
    // of 16.
    QVERIFY(QRegularExpression("^[0-9a-f]{128}$").match(cipher).hasMatch());
    // The same payload must give the same text each time; wirelessPage() relies on it when it
    // encrypts again to compare with the decoded code.
    QCOMPARE(WirelessPayload::encrypted(payload), cipher);
    // The longest payload (three long addresses) still fits one code.
    const QString longest = WirelessPayload::payload(
        WirelessPayload::addressList({QHostAddress("255.255.255.254"), QHostAddress("255.255.255.253"),
                                      QHostAddress("255.255.255.252")}),
        8);
    // Three addresses of 15 characters make a payload of 6 + 48 + 15 = 69 bytes, rounded up to 80,
    // hence 160 hex digits.
    QCOMPARE(WirelessPayload::encrypted(longest).size(), 160);
}

void TestConnectPanel::wirelessPage()
{
    ConnectPanel panel(nullptr);
    // Visits the USB page first, so the wireless page is reached by a real switch whichever page a
    // new panel starts with.
    panel.setConnectType(false);
    panel.setConnectType(true);
    auto* image = panel.findChild<QLabel*>("connectTypeImage");
    auto* title = panel.findChild<QLabel*>("connectTypeTitle");
    auto* spinner = panel.findChild<VCycleProgress*>("loading");
    QVERIFY(image && title && spinner);
    const QPixmap pixmap = image->pixmap(Qt::ReturnByValue);
    // Divided by the pixel ratio, so the size also holds on a scaled screen.
    QCOMPARE(pixmap.size() / pixmap.devicePixelRatio(), QSize(120, 120));
    const QImage picture = pixmap.toImage();
    QCOMPARE(picture.pixelColor(2, 2), QColor("#ffffff"));
    // The panel is never shown here, so isVisible() would be false for any child; isHidden() tells
    // whether the spinner itself was hidden.
    QVERIFY(spinner->isHidden());
    QVERIFY(!spinner->isRunning());
    QCOMPARE(title->text(), QString("<H2>Wireless scanning and projection</H2>"));
    // Built again from the same two inputs, so this PC's addresses must stay the same during the
    // test.
    QCOMPARE(panel.shownPayload(),
             WirelessPayload::payload(panel.getLocalIpList(), QThread::idealThreadCount()));

    // Whole-pixel modules: every pixel is pure black or pure white.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Drops the alpha byte and compares the colour alone.
            const QRgb p = picture.pixel(x, y) & 0xffffff;
            QVERIFY2(p == 0 || p == 0xffffff, "a grey pixel: modules are not whole pixels");
        }
    QCOMPARE(decodeQr(picture, m_dir.path()), WirelessPayload::encrypted(panel.shownPayload()));
}

void TestConnectPanel::qrCodeReadsBack_data()
{
    QTest::addColumn<QString>("payload");
    QTest::newRow("one address") << "vemko:192.168.1.5#0.0.0.0#0.0.0.0#:27183:60:1:0:q";
    QTest::newRow("three long addresses")
        << "vemko:255.255.255.254#255.255.255.253#255.255.255.252#:27183:60:2:20:q";
}

void TestConnectPanel::qrCodeReadsBack()
{
    // The code of the longest payload too, at the panel's size and at a
    // device-pixel ratio of 2.
    QFETCH(QString, payload);
    QRCodeTool tool;
    const QString cipher = WirelessPayload::encrypted(payload);
    // The last argument grows with the side by whole-number division: a side of 120 gives 1, one
    // of 240 gives 2.
    for (int side : {ConnectPanel::kQrSide, 2 * ConnectPanel::kQrSide}) {
        const QImage code = tool.createQRCodeWholeModules(cipher, side, Qt::black, Qt::white, side / 120);
        QCOMPARE(code.size(), QSize(side, side));
        QCOMPARE(decodeQr(code, m_dir.path()), cipher);
    }
}

void TestConnectPanel::usbPage()
{
    ConnectPanel panel(nullptr);
    panel.setConnectType(true);
    panel.setConnectType(false);
    auto* image = panel.findChild<QLabel*>("connectTypeImage");
    auto* spinner = panel.findChild<VCycleProgress*>("loading");
    QCOMPARE(image->pixmap(Qt::ReturnByValue).size(), QSize(38, 136));
    // The spinner is on the page from the start but turns only between startLoading() and
    // stopLoading().
    QVERIFY(!spinner->isHidden());
    QVERIFY(!spinner->isRunning());
    // Switching to USB must clear the payload left by the wireless page.
    QVERIFY(panel.shownPayload().isEmpty());
    panel.startLoading();
    QCOMPARE(spinner->y(), 5);
    QVERIFY(spinner->isRunning());
    panel.stopLoading();
    QVERIFY(!spinner->isRunning());
}

void TestConnectPanel::slideInAndOut()
{
    QWidget window;
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window owns the panel and deletes it at the end of the test.
    auto* panel = new ConnectPanel(&window);
    panel->setConnectType(true);
    panel->show();
    // x = 960 is the first column right of the window, so the panel starts just out of sight below
    // the 48-pixel title bar.
    const QRect start(QPoint(960, 48), panel->size());
    panel->setGeometry(start);
    panel->slideIn(start, start.translated(-panel->width(), 0));
    // Has to outlast the slide, because the comparison expects the final place: 960 - 364 = 596.
    QTest::qWait(600);
    QCOMPARE(panel->geometry(), QRect(596, 48, 364, 444));
    // Closing slides the panel back to x = 960 and hides it once it is there, so both are checked
    // after the wait.
    panel->on_closeButton_clicked();
    QTest::qWait(600);
    QVERIFY(panel->isHidden());
    QCOMPARE(panel->x(), 960);
}

// Widgets and pixmaps need a QApplication, which this main provides.
QTEST_MAIN(TestConnectPanel)
#include "tst_connectpanel.moc"
