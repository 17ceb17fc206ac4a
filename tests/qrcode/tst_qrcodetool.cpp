// QR images: geometry sampled at module centres, and a round trip through
// zbarimg (zbar-tools), an independent decoder.
#include "QRCodeTool.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Decodes a saved image with zbarimg; a null string when nothing is found.
QString zbarDecode(const QImage& image, const QString& dir, bool* ran)
{
    const QString path = dir + QStringLiteral("/code.png");
    if (!image.save(path)) {
        *ran = false;
        return QString();
    }
    QProcess proc;
    // Binary output: the symbol's bytes as they are, with no charset guess.
    proc.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), path});
    *ran = proc.waitForStarted(10000) && proc.waitForFinished(30000);
    if (!*ran || proc.exitCode() != 0)
        return QString();
    return QString::fromUtf8(proc.readAllStandardOutput());
}

bool isColour(const QImage& image, int x, int y, QColor colour)
{
    return image.pixelColor(x, y).rgba() == colour.rgba();
}

} // namespace

class TestQRCodeTool : public QObject
{
    Q_OBJECT
private slots:
    void decodesBack_data();
    void decodesBack();
    void squareGeometry_data();
    void squareGeometry();
    void stretchedImage();
    void backgroundNotOpaque_data();
    void backgroundNotOpaque();
    void capacityBoundary_data();
    void capacityBoundary();
    void emptySize();
};

void TestQRCodeTool::decodesBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("hello") << QStringLiteral("hello") << 120;
    QTest::newRow("address") << QStringLiteral("192.168.1.20:27183") << 120;
    // A cipher payload as the connection panel shows it: 64 hex digits.
    QTest::newRow("hex payload") << QStringLiteral("05749659628f02ad3faec0b398262f53638f7b14f8e20d77b48ce76faac3e62c")
                                 << 120;
    QTest::newRow("non-ascii") << QStringLiteral("连接 ok") << 120;
    QTest::newRow("large image") << QStringLiteral("hello") << 400;
}

void TestQRCodeTool::decodesBack()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRCodeTool tool(nullptr);
    const QImage image = tool.createQRCode(text, size, size, Qt::black, Qt::white, 5);
    QVERIFY(!image.isNull());
    bool ran = false;
    const QString decoded = zbarDecode(image, dir.path(), &ran);
    QVERIFY2(ran, "zbarimg must run");
    QCOMPARE(decoded, text);
}

void TestQRCodeTool::squareGeometry_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("dark");
    // "hello" fits version 2: 25 modules of 110 / 25 = 4.4 px from 5 px on.
    QTest::newRow("margin top-left") << QPoint(2, 2) << false;
    QTest::newRow("margin bottom-right") << QPoint(117, 117) << false;
    QTest::newRow("margin top") << QPoint(60, 2) << false;
    QTest::newRow("margin left") << QPoint(2, 60) << false;
    QTest::newRow("margin right") << QPoint(117, 60) << false;
    QTest::newRow("margin bottom") << QPoint(60, 117) << false;
    QTest::newRow("finder corner") << QPoint(7, 7) << true;
    QTest::newRow("finder inner ring") << QPoint(11, 11) << false;
    QTest::newRow("finder centre") << QPoint(20, 20) << true;
    QTest::newRow("top-right finder") << QPoint(112, 7) << true;
    QTest::newRow("bottom-left finder") << QPoint(7, 112) << true;
    QTest::newRow("separator") << QPoint(38, 7) << false;
}

void TestQRCodeTool::squareGeometry()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, dark);
    QRCodeTool tool(nullptr);
    const QImage image = tool.createQRCode(QStringLiteral("hello"), 120, 120, Qt::black, Qt::white, 5);
    QCOMPARE(image.size(), QSize(120, 120));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QVERIFY(isColour(image, pixel.x(), pixel.y(), dark ? QColor(Qt::black) : QColor(Qt::white)));
}

void TestQRCodeTool::stretchedImage()
{
    // Width and height differ in both directions: the background still covers
    // every pixel outside the symbol, and modules stretch to sx by sy.
    for (const QSize& size : {QSize(200, 120), QSize(120, 200)}) {
        QRCodeTool tool(nullptr);
        const QColor fg(10, 20, 200), bg(250, 240, 10);
        const QImage image = tool.createQRCode(QStringLiteral("hello"), size.width(), size.height(), fg, bg, 5);
        QCOMPARE(image.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const bool inMargin = x < 5 || y < 5 || x >= size.width() - 5 || y >= size.height() - 5;
                if (inMargin)
                    QVERIFY2(isColour(image, x, y, bg), qPrintable(QStringLiteral("margin pixel %1,%2").arg(x).arg(y)));
            }
        }
        // Centre of module (3, 3) lies in the finder's dark centre; module (1, 1)
        // in its light ring.
        const qreal sx = (size.width() - 10) / 25.0, sy = (size.height() - 10) / 25.0;
        QVERIFY(isColour(image, int(5 + 3.5 * sx), int(5 + 3.5 * sy), fg));
        QVERIFY(isColour(image, int(5 + 1.5 * sx), int(5 + 1.5 * sy), bg));
        QVERIFY(isColour(image, int(5 + 24.5 * sx), int(5 + 0.5 * sy), fg));
    }
}

void TestQRCodeTool::backgroundNotOpaque_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("background");
    QTest::newRow("transparent square") << QSize(120, 120) << QColor(Qt::transparent);
    QTest::newRow("half-transparent wide") << QSize(200, 120) << QColor(0, 0, 255, 128);
    QTest::newRow("half-transparent tall") << QSize(120, 200) << QColor(0, 128, 0, 64);
}

void TestQRCodeTool::backgroundNotOpaque()
{
    // A background that is not opaque must still be exactly the background:
    // nothing of the memory the image was made in may show through. A freed
    // image of the same size, in another colour, leaves that memory behind.
    QFETCH(QSize, size);
    QFETCH(QColor, background);
    {
        QImage stale(size, QImage::Format_ARGB32);
        stale.fill(QColor(200, 10, 10));
    }
    QRCodeTool tool(nullptr);
    const QImage image = tool.createQRCode(QStringLiteral("hello"), size.width(), size.height(), Qt::black,
                                           background, 5);
    QCOMPARE(image.size(), size);
    const QRgb expected = background.rgba();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (x < 5 || y < 5 || x >= size.width() - 5 || y >= size.height() - 5)
                QVERIFY2(image.pixel(x, y) == expected, qPrintable(QStringLiteral("margin pixel %1,%2").arg(x).arg(y)));
        }
    }
    // A light module inside the symbol, the finder's ring, is background too.
    const qreal sx = (size.width() - 10) / 25.0, sy = (size.height() - 10) / 25.0;
    QCOMPARE(image.pixel(int(5 + 1.5 * sx), int(5 + 1.5 * sy)), expected);
}

void TestQRCodeTool::capacityBoundary_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("encodable");
    // Version 40 at level Q holds 1663 bytes in 8-bit mode.
    QTest::newRow("1663 bytes") << 1663 << true;
    QTest::newRow("1664 bytes") << 1664 << false;
    QTest::newRow("empty") << 0 << false;
}

void TestQRCodeTool::capacityBoundary()
{
    QFETCH(int, length);
    QFETCH(bool, encodable);
    QRCodeTool tool(nullptr);
    const QImage image = tool.createQRCode(QString(length, QLatin1Char('a')), 400, 400, Qt::black, Qt::white, 5);
    QCOMPARE(!image.isNull(), encodable);
}

void TestQRCodeTool::emptySize()
{
    QRCodeTool tool(nullptr);
    QVERIFY(tool.createQRCode(QStringLiteral("hello"), 0, 120, Qt::black, Qt::white, 5).isNull());
    QVERIFY(tool.createQRCode(QStringLiteral("hello"), 120, -1, Qt::black, Qt::white, 5).isNull());
}

QTEST_MAIN(TestQRCodeTool)
#include "tst_qrcodetool.moc"
