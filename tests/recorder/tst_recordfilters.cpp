// The recorder's picture filters run on real frames: the rotation step's
// graphs give the sizes and pictures of each rotation mode, the watermark is
// drawn where it belongs (also from a folder whose name needs escaping), a
// graph is rebuilt only for a new frame size, the watermark file is made
// from the program's pictures, and the renderer's picture is converted.

#include "RecordFilterText.h"
#include "RecordTestSupport.h"
#include "RecordImageConvert.h"
#include "SettingConfig.h"
#include "VideoLogoPath.h"
#include "VideoRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Four colours, one per quarter, so any turn or mirror shows.
QImage quarters(int width, int height)
{
    // The later toFrame() step reads these pixels as BGRA bytes, which is how Format_RGB32 lies in
    // memory on a little-endian machine; another format here would need another source format
    // there.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, QColor(220, 30, 30));
    // The right and lower quarters take what the halving leaves over, so an odd side is covered
    // too: a width of 5 splits into 2 and 3. A new QImage holds undefined pixels, so a gap would
    // show as noise.
    p.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(30, 200, 40));
    p.fillRect(0, height / 2, width / 2, height - height / 2, QColor(30, 40, 220));
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(235, 235, 235));
    return image;
}

// Expects a 32-bit image and gives a YUV 4:2:0 frame of the same size, or null when its planes
// can't be allocated. The frame owns its planes, so the image may go away afterwards.
AVFramePtr toFrame(const QImage& image)
{
    AVFramePtr frame = makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = image.width();
    frame->height = image.height();
    // Format and size have to be set before this call, because the planes are laid out from them.
    // The alignment may make a row longer than the picture, so rows are addressed through
    // linesize, not through the width.
    if (av_frame_get_buffer(frame.get(), 32) < 0)
        return nullptr;
    SwsContextPtr sws(sws_getContext(image.width(), image.height(), AV_PIX_FMT_BGRA, image.width(), image.height(),
                                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
    const uint8_t* src[4] = {image.constBits(), nullptr, nullptr, nullptr};
    const int stride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), src, stride, 0, image.height(), frame->data, frame->linesize);
    return frame;
}

QImage toImage(const AVFrame* frame)
{
    return RecordTest::frameToImage(frame);
}

// `picture` scaled to w x h and placed at (x, y) on black of the canvas size.
QImage placed(const QImage& picture, const QSize& canvas, const QRect& where)
{
    // The black ground stands for the bars that the pad filter adds. The rectangle already has the
    // final proportions, so the picture is stretched to it without keeping its own.
    QImage out(canvas, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(where, picture.scaled(where.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return out;
}

// Qt turns clockwise for positive angles, hence -90. The red quarter moves from the top left to
// the bottom left, and 2400 x 1080 becomes 1080 x 2400.
QImage turnedCounterClockwise(const QImage& picture)
{
    return picture.transformed(QTransform().rotate(-90));
}

// Bounds instead of equality, since pure red doesn't come back as exactly 255, 0, 0 from its trip
// through YUV.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// The margin covers either reading of a luma of 128: full range gives 128, limited range (128 -
// 16) * 255 / 219 = 130.
bool isGrey(QRgb c)
{
    return qAbs(qRed(c) - 128) < 12 && qAbs(qGreen(c) - 128) < 12 && qAbs(qBlue(c) - 128) < 12;
}

} // namespace

// The settings object and gVideoLogoPath are shared by the whole process, so a test that depends
// on the device size, the logo switch or the logo file sets it up itself and doesn't rely on the
// order of the slots.
class TestRecordFilters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rotation_data();
    void rotation();
    void turnedScreenTakesTheScalerSize();
    void rebuildOnlyForANewSize();
    void failedGraph();
    void watermarkPixels_data();
    void watermarkPixels();
    void watermarkFile();
    void rendererPicture_data();
    void rendererPicture();

private:
    void writeRedLogo(const QString& path);
    // Deleted with its content when the test object goes. It holds the oddly named logo folders
    // and the target name handed to the recorders.
    QTemporaryDir m_dir;
};

// Qt Test runs this before the other slots and skips them if it fails. The application name is set
// before the logo path is worked out, as Qt's per-application data folders contain that name.
void TestRecordFilters::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    initVideoLogoPath();
    QVERIFY(m_dir.isValid());
}

// Makes the folder too, so a data row may name one that doesn't exist yet. A failed check marks
// the test as failed but returns from this helper only.
void TestRecordFilters::writeRedLogo(const QString& path)
{
    QImage red(80, 104, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // An older file may be a read-only copy of a built-in picture, so it is removed instead of
    // written over.
    QFile::remove(path);
    QVERIFY(red.save(path, "PNG"));
}

// An empty description marks the row where the turning graph is expected instead of the scaling
// one, and its null rectangle selects the turned picture for comparison. In the first row the
// picture's width is 864 * 864 / 1920 = 388.8, cut to 388 pixels, so the left bar is (1920 - 388)
// / 2 = 766 wide.
void TestRecordFilters::rotation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("record");
    QTest::addColumn<bool>("portraitRecord");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QSize>("result");
    QTest::addColumn<QRect>("pictureAt"); // where the frame's picture lies in the result (modes 1, 2)

    // Phone 1080 x 2400 throughout.
    QTest::newRow("mode 2, portrait frame: scaled to the height, bars left and right")
        << 2 << QSize(1920, 864) << false << QSize(1080, 2400)
        << "scale=388.8:864[scaleOut];[scaleOut]pad=1920:ih:(ow-iw)/2:0" << QSize(1920, 864)
        << QRect(766, 0, 388, 864);
    // The frame has the device's size with the sides swapped, so it fills the recording: 2400:1080
    // and 1920:864 are the same ratio, and the pad step adds nothing.
    QTest::newRow("mode 2, turned screen: scaled to the recording")
        << 2 << QSize(1920, 864) << false << QSize(2400, 1080)
        << "scale=1920:864[scaleOut];[scaleOut]pad=1920:ih:(ow-iw)/2:0" << QSize(1920, 864)
        << QRect(0, 0, 1920, 864);
    // The same sum as for the portrait frame, now for the height: 388 rows are left of 388.8, with
    // (1920 - 388) / 2 = 766 black rows above them.
    QTest::newRow("mode 1, landscape frame: scaled to the width, bars above and below")
        << 1 << QSize(864, 1920) << true << QSize(2400, 1080)
        << "scale=864:388.8[scaleOut];[scaleOut]pad=iw:1920:0:(oh-ih)/2" << QSize(864, 1920)
        << QRect(0, 766, 864, 388);
    // 1600 x 720 is not the turned device size of 2400 x 1080, so no scaling comes first and the
    // result is 720 x 1600, not the recording's 864 x 1920.
    QTest::newRow("mode 0, landscape frame in a portrait recording: a quarter turn")
        << 0 << QSize(864, 1920) << true << QSize(1600, 720) << QString() << QSize(720, 1600) << QRect();
}

void TestRecordFilters::rotation()
{
    QFETCH(int, mode);
    QFETCH(QSize, record);
    QFETCH(bool, portraitRecord);
    QFETCH(QSize, frame);
    QFETCH(QString, description);
    QFETCH(QSize, result);
    QFETCH(QRect, pictureAt);
    SettingConfig::getInstance()->deviceSize = QSize(1080, 2400);

    VideoRecorder recorder(m_dir.filePath(QStringLiteral("unused.mp4")));
    recorder.setRecordGeometry(record, mode, portraitRecord);
    const QImage source = quarters(frame.width(), frame.height());
    AVFramePtr f = toFrame(source);
    QVERIFY(f);
    // The frame is changed in place: from here on f holds the filtered picture and its new size.
    recorder.rotationFrame(f.get());
    QCOMPARE(QSize(f->width, f->height), result);
    // Just one of the two graphs may be built in these rows; which one it is shows the way the
    // frame took.
    if (!description.isEmpty()) {
        QVERIFY(recorder.spinFilter().built);
        QCOMPARE(recorder.spinFilter().description, description);
        QVERIFY(!recorder.transposeFilter().built);
    } else {
        QVERIFY(!recorder.spinFilter().built);
        QVERIFY(recorder.transposeFilter().built);
    }
    const QImage expected = pictureAt.isValid() ? placed(source, result, pictureAt) : turnedCounterClockwise(source);
    // The expected picture is scaled by Qt and the real one by libavfilter, and colour is stored
    // at half resolution, so edges differ slightly and only a bound can be checked.
    const double worst = RecordTest::largestCellDifference(toImage(f.get()), expected, 16);
    QVERIFY2(worst < 16, qPrintable(QString::number(worst)));
}

void TestRecordFilters::turnedScreenTakesTheScalerSize()
{
    // Mode 0, portrait recording of 864 x 1920, first frame the whole
    // screen turned: scaled to the recording's sides (longer first), then
    // turned into the recording's orientation.
    SettingConfig::getInstance()->deviceSize = QSize(1080, 2400);
    VideoRecorder recorder(m_dir.filePath(QStringLiteral("unused.mp4")));
    recorder.setRecordGeometry(QSize(864, 1920), 0, true);
    const QImage source = quarters(2400, 1080);
    AVFramePtr f = toFrame(source);
    recorder.rotationFrame(f.get());
    // Here both graphs are needed, unlike in the mode 0 row of rotation(): 2400 x 1080 is scaled
    // to 1920 x 864 and the quarter turn then gives 864 x 1920. No pad step follows, since the
    // ratio already fits.
    QCOMPARE(recorder.spinFilter().description, QStringLiteral("scale=1920:864"));
    QVERIFY(recorder.transposeFilter().built);
    QCOMPARE(QSize(f->width, f->height), QSize(864, 1920));
    const double worst = RecordTest::largestCellDifference(
        toImage(f.get()), turnedCounterClockwise(source.scaled(1920, 864, Qt::IgnoreAspectRatio)), 16);
    QVERIFY2(worst < 16, qPrintable(QString::number(worst)));
}

void TestRecordFilters::rebuildOnlyForANewSize()
{
    SettingConfig::getInstance()->deviceSize = QSize(1080, 2400);
    VideoRecorder recorder(m_dir.filePath(QStringLiteral("unused.mp4")));
    recorder.setRecordGeometry(QSize(1920, 864), 2, false);
    AVFramePtr a = toFrame(quarters(720, 1600));
    recorder.rotationFrame(a.get());
    // Kept only to compare addresses; the graph still belongs to the recorder and may be freed
    // when the frame size changes.
    const AVFilterGraph* first = recorder.spinFilter().graph.get();
    QVERIFY(first);
    QCOMPARE(recorder.spinFilter().width, 720);
    QCOMPARE(recorder.spinFilter().height, 1600);

    AVFramePtr b = toFrame(quarters(720, 1600));
    recorder.rotationFrame(b.get());
    // The same address after a second frame of equal size means that the graph was reused.
    QCOMPARE(recorder.spinFilter().graph.get(), first);

    AVFramePtr c = toFrame(quarters(720, 1560));
    recorder.rotationFrame(c.get());
    QVERIFY(recorder.spinFilter().built);
    // The stored height proves the rebuild. A different address would not be a reliable sign,
    // because a freed graph's memory can be handed out again.
    QCOMPARE(recorder.spinFilter().height, 1560);
    QCOMPARE(QSize(c->width, c->height), QSize(1920, 864));
}

void TestRecordFilters::failedGraph()
{
    // One filter object goes through failure, use while unbuilt, release and a successful build,
    // which shows that a failed attempt leaves nothing behind that blocks the next.
    VideoRecorder::VideoFilter filter;
    AVFramePtr f = toFrame(quarters(320, 640));
    QVERIFY(!VideoRecorder::initFilter(filter, f.get(), QStringLiteral("nosuchfilter=1")));
    QVERIFY(!filter.built);
    QVERIFY(!filter.graph);
    // A graph that is not built leaves the frame as it was.
    QCOMPARE(VideoRecorder::revertFrame(filter, f.get()), 1);
    QCOMPARE(QSize(f->width, f->height), QSize(320, 640));
    VideoRecorder::freeFilter(filter);
    QVERIFY(VideoRecorder::initFilter(filter, f.get(), RecordFilterText::quarterTurn()));
    // The result is 1 for the unbuilt filter as well, so it doesn't tell whether a graph ran; the
    // swapped sides below do.
    QCOMPARE(VideoRecorder::revertFrame(filter, f.get()), 1);
    QCOMPARE(QSize(f->width, f->height), QSize(640, 320));
}

// The empty folder takes the whole way through the recorder and gVideoLogoPath. The other rows
// build the graph directly from a quoted path inside the temporary folder.
void TestRecordFilters::watermarkPixels_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("the program's folder") << QString();
    // Each of these would end or break the filter description unescaped.
    QTest::newRow("quote, colon, comma, brackets") << QStringLiteral("o'neil: a,b [c];d");
    QTest::newRow("backslash") << QStringLiteral("back\\slash");
}

void TestRecordFilters::watermarkPixels()
{
    QFETCH(QString, folder);
    SettingConfig* config = SettingConfig::getInstance();
    // Must be on before initRecordLogo(), which otherwise leaves the watermark off, as
    // watermarkFile() checks.
    config->setRecordLogo(true);
    const QString path = folder.isEmpty() ? gVideoLogoPath : m_dir.filePath(folder + QStringLiteral("/logo.png"));
    writeRedLogo(path);

    VideoRecorder recorder(m_dir.filePath(QStringLiteral("unused.mp4")));
    AVFramePtr f = makeFrame();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = 720;
    f->height = 1600;
    QVERIFY(av_frame_get_buffer(f.get(), 32) >= 0);
    // Flat grey in all three planes, the two colour planes being 360 x 800. Rows are filled one at
    // a time because linesize may be larger than the visible width.
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? f->height : f->height / 2;
        for (int y = 0; y < rows; ++y)
            memset(f->data[plane] + y * f->linesize[plane], 128, size_t(plane == 0 ? f->width : f->width / 2));
    }
    // The overlay filter matches its two inputs by timestamp, so the frame gets a defined one.
    f->pts = 0;
    if (folder.isEmpty()) {
        recorder.initRecordLogo();
        QVERIFY(recorder.isRecordLogo());
        recorder.watermarkFrame(f.get());
        QVERIFY(recorder.watermarkFilter().built);
    } else {
        VideoRecorder::VideoFilter filter;
        const QString description = RecordFilterText::watermark(RecordFilterText::quoteFilterPath(path));
        QVERIFY2(VideoRecorder::initFilter(filter, f.get(), description), qPrintable(description));
        QCOMPARE(VideoRecorder::revertFrame(filter, f.get()), 1);
    }
    QCOMPARE(QSize(f->width, f->height), QSize(720, 1600));
    // The logo's first row is 1600 - 20 - 104 = 1476 and its last 1579; its columns run from 20 to
    // 99. The four corners and one inner point are tested.
    const QImage out = toImage(f.get());
    // 80 x 104 from x 20, its bottom 20 pixels above the frame's bottom.
    for (const QPoint& p : {QPoint(20, 1476), QPoint(99, 1476), QPoint(20, 1579), QPoint(99, 1579), QPoint(60, 1530)})
        QVERIFY2(isRed(out.pixel(p)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    // Columns 19 and 100 and rows 1475 and 1580 are left out, since colour may blend across the
    // edge there when it is brought back to full resolution.
    for (const QPoint& p : {QPoint(18, 1500), QPoint(101, 1500), QPoint(60, 1474), QPoint(60, 1581), QPoint(360, 800),
                            QPoint(700, 1590)})
        QVERIFY2(isGrey(out.pixel(p)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
}

void TestRecordFilters::watermarkFile()
{
    SettingConfig* config = SettingConfig::getInstance();
    const QString folder = QFileInfo(gVideoLogoPath).absolutePath();

    // The program's two pictures, of the sizes the settings dialog expects.
    QCOMPARE(QImage(QStringLiteral(":/image/window/video_logo.png")).size(), QSize(80, 104));
    QCOMPARE(QImage(QStringLiteral(":/image/window/video_logo_internal.png")).size(), QSize(169, 97));

    // "record_logo" off: nothing is read or made.
    config->setRecordLogo(false);
    // Removed first, so that its absence below shows that nothing was made.
    QFile::remove(gVideoLogoPath);
    {
        VideoRecorder recorder(m_dir.filePath(QStringLiteral("unused.mp4")));
        recorder.initRecordLogo();
        QVERIFY(!recorder.isRecordLogo());
        QVERIFY(!QFile::exists(gVideoLogoPath));
    }

    // Missing: copied from the program's picture for the interface language.
    config->setRecordLogo(true);
    for (int english : {0, 1}) {
        config->isEnglish = english;
        QFile::remove(gVideoLogoPath);
        VideoRecorder recorder(m_dir.filePath(QStringLiteral("unused.mp4")));
        recorder.initRecordLogo();
        QVERIFY(recorder.isRecordLogo());
        // The two pictures differ in size, so the size alone tells which one was copied.
        QCOMPARE(QImage(gVideoLogoPath).size(), english ? QSize(169, 97) : QSize(80, 104));
        QCOMPARE(recorder.logoPath(), RecordFilterText::quoteFilterPath(gVideoLogoPath));
        // A file copied out of Qt's resources is read-only, which on some systems keeps it from
        // being removed or replaced later.
        QFile(gVideoLogoPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    config->isEnglish = 0;

    // Its folder missing: the copy fails, the watermark is off.
    QFile::remove(gVideoLogoPath);
    QVERIFY(QDir(folder).removeRecursively());
    // Has to be announced before the call that logs it. The text must match the logged message
    // letter for letter, and the test fails if the message doesn't come.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Init record wartmark failed!!!Path is ") + gVideoLogoPath));
    VideoRecorder recorder(m_dir.filePath(QStringLiteral("unused.mp4")));
    recorder.initRecordLogo();
    QVERIFY(!recorder.isRecordLogo());
    // Puts the folder back for whatever uses the logo path afterwards.
    QVERIFY(QDir().mkpath(folder));
}

void TestRecordFilters::rendererPicture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("frameSize");
    QTest::newRow("RGB32 as grabbed, scaled to the frame") << int(QImage::Format_RGB32) << QSize(540, 1200);
    QTest::newRow("ARGB32, same size") << int(QImage::Format_ARGB32) << QSize(1080, 2400);
    QTest::newRow("24-bit, converted first") << int(QImage::Format_RGB888) << QSize(540, 1200);
}

void TestRecordFilters::rendererPicture()
{
    QFETCH(int, format);
    QFETCH(QSize, frameSize);
    const QImage grabbed = quarters(1080, 2400).convertToFormat(static_cast<QImage::Format>(format));
    // One converter serves both rounds, so the second finds the state left by the first and must
    // still give the same picture.
    RecordImageConvert convert;
    for (int round = 0; round < 2; ++round) { // the second reuses the scaler
        AVFramePtr f = convert.convert(grabbed, frameSize);
        QVERIFY(f);
        QCOMPARE(f->format, int(AV_PIX_FMT_YUV420P));
        QCOMPARE(QSize(f->width, f->height), frameSize);
        // The expected picture is drawn at the target size instead of being scaled, so its
        // quarters have sharp edges at exactly half of each side.
        const double worst =
            RecordTest::largestCellDifference(toImage(f.get()), quarters(frameSize.width(), frameSize.height()), 16);
        QVERIFY2(worst < 12, qPrintable(QString::number(worst)));
    }
    // A null image and an invalid size both give a null frame, even after successful conversions
    // with the same object.
    QVERIFY(!convert.convert(QImage(), frameSize));
    QVERIFY(!convert.convert(grabbed, QSize()));
}

// No window system is needed: painting on a QImage works with a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestRecordFilters)
#include "tst_recordfilters.moc"
