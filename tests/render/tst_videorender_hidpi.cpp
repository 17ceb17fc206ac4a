// The renderer on a screen scaled by 2 (QT_SCALE_FACTOR=2, set before the
// application starts): the picture fills the whole framebuffer, and the 4:3 box is
// worked out in framebuffer pixels, so a 960x540 widget keeps exactly the
// middle 1440 of its 1920 physical columns.

#include "RenderFixture.h"
#include "SettingConfig.h"
#include "VideoRender.h"

#include <QApplication>
#include <QtTest>

using namespace RenderFixture;

class TestVideoRenderHiDpi : public QObject
{
    Q_OBJECT
private slots:
    void fourThreeBox_data();
    void fourThreeBox();
};

void TestVideoRenderHiDpi::fourThreeBox_data()
{
    QTest::addColumn<bool>("cropped");
    QTest::newRow("whole picture") << false;
    QTest::newRow("4:3 box") << true;
}

void TestVideoRenderHiDpi::fourThreeBox()
{
    QFETCH(bool, cropped);
    SettingConfig* config = SettingConfig::getInstance();
    config->setDisplayChange(1);
    config->isScreenExpanding = cropped;
    config->currentPackage.store(QStringLiteral("com.tencent.ig"));
    // The program's own scale figure says "no scaling"; the widget's real
    // ratio is what counts.
    config->displayScale = 1.0f;

    QWidget window;
    window.resize(960, 540);
    VideoRender render(&window);
    render.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(render.devicePixelRatioF(), 2.0);

    YuvFrame frame(QSize(640, 360));
    frame.fillAll(235, 128, 128);
    upload(render, frame);
    const QImage picture = render.grabFramebuffer();
    QCOMPARE(picture.size(), QSize(1920, 1080));
    const QColor white(255, 255, 255), black(0, 0, 0);
    const QColor outside = cropped ? black : white;
    for (int y : {0, 540, 1079}) {
        QVERIFY(channelDistance(picture.pixel(239, y), outside) <= 3);
        QVERIFY(channelDistance(picture.pixel(240, y), white) <= 3);
        QVERIFY(channelDistance(picture.pixel(1679, y), white) <= 3);
        QVERIFY(channelDistance(picture.pixel(1680, y), outside) <= 3);
        QVERIFY(channelDistance(picture.pixel(1919, y), outside) <= 3);
    }
}

int main(int argc, char* argv[])
{
    // Replaces the neutral scale the test runner sets for every GUI test.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestVideoRenderHiDpi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_videorender_hidpi.moc"
