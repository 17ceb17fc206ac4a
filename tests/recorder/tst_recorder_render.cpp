// The recorder taking the picture as shown ("VideoContent" on): the real
// renderer in a window on a private X screen draws the frames it is handed
// and grabs them while recording; the file must hold that picture, and
// nothing while nothing has been grabbed.

#include "RecordTestSupport.h"
#include "RenderFixture.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoLogoPath.h"
#include "VideoRecorder.h"
#include "VideoRender.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using RenderFixture::YuvFrame;

namespace {

// A frame buffer that holds a frame of `size`, as after the first decoded
// frame: the renderer's picture is recorded at this size.
void holdFrame(VideoBuffer& buffer, const QSize& size)
{
    AVFrame* frame = buffer.decodingFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    QVERIFY(av_frame_get_buffer(frame, 32) >= 0);
    buffer.offerDecodedFrame(nullptr);
}

} // namespace

class TestRecorderRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recordsTheShownPicture();

private:
    QTemporaryDir m_dir;
};

void TestRecorderRender::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    Utils::setCpuCountProbe([] { return qMakePair(6, 12); });
    initVideoLogoPath();
    QVERIFY(QDir().mkpath(QFileInfo(gVideoLogoPath).absolutePath()));
    QVERIFY(m_dir.isValid());
    SettingConfig* config = SettingConfig::getInstance();
    config->setVideoContent(true);
    config->setRecordLogo(false);
    // The plain picture, without the image enhancement.
    config->setDisplayChange(1);
    config->deviceSize = QSize(1080, 1920);
}

void TestRecorderRender::recordsTheShownPicture()
{
    SettingConfig* config = SettingConfig::getInstance();
    QWidget window;
    window.resize(270, 480);
    auto* render = new VideoRender(&window);
    render->resize(270, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    YuvFrame picture(QSize(270, 480));
    picture.fill(QRect(0, 0, 135, 240), 81, 90, 240);
    picture.fill(QRect(135, 0, 135, 240), 145, 54, 34);
    picture.fill(QRect(0, 240, 135, 240), 41, 240, 110);
    picture.fill(QRect(135, 240, 135, 240), 210, 128, 128);

    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    holdFrame(buffer, QSize(540, 960));

    const QString path = m_dir.filePath(QStringLiteral("shown.mp4"));
    config->isRecording = true;
    VideoRecorder recorder(path);
    recorder.setFrameSize(VideoRecorder::renderedFrameSize(&buffer));
    recorder.videoBuffer = &buffer;
    recorder.renderWidget = render;
    QVERIFY(recorder.open(nullptr));
    QVERIFY(!recorder.videoContentOff());
    QVERIFY(recorder.startRecorder());
    // Nothing drawn while recording yet: nothing is encoded.
    QTest::qWait(150);
    QCOMPARE(recorder.stats().videoFrames.load(), 0);
    // Then the frames as the video window hands them over, 30 a second,
    // until a few grabbed pictures are in (software GL on a busy machine
    // can be slow to draw).
    QElapsedTimer shown;
    shown.start();
    while ((shown.elapsed() < 700 || recorder.stats().newPictures.load() < 3) && shown.elapsed() < 15000) {
        RenderFixture::upload(*render, picture);
        QTest::qWait(33);
    }
    QVERIFY(recorder.stopAndClose());
    config->isRecording = false;
    QVERIFY(recorder.stats().newPictures.load() >= 3);
    buffer.deInit();

    const QImage grabbed = render->grabFramebuffer();
    QString error;
    const QImage actual = RecordTest::pictureAt(path, shown.elapsed() / 1000.0, &error);
    QVERIFY2(!actual.isNull(), qPrintable(error));
    QCOMPARE(actual.size(), QSize(1080, 1920));
    const double worst = RecordTest::largestCellDifference(
        actual, grabbed.convertToFormat(QImage::Format_RGB32).scaled(actual.size()), 32);
    QVERIFY2(worst < 12, qPrintable(QString::number(worst)));
}

QTEST_MAIN(TestRecorderRender)
#include "tst_recorder_render.moc"
