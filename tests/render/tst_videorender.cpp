// The renderer on a real X server with Mesa's software OpenGL: frames are
// handed over as the video window does, the framebuffer is grabbed and its
// pixels compared with swscale's BT.709 limited-range conversion of the same
// frame plus the documented vibrance and enhancement steps.

#include "MipmapTiming.h"
#include "RenderFixture.h"
#include "SettingConfig.h"
#include "VideoRender.h"
#include "VideoRenderRules.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace RenderFixture;

namespace {

// Allowed difference per channel, in steps of 255, which leaves room for rounding in swscale, in
// the floating-point model and in GL.
constexpr int kTolerance = 3;

// The renderer and the tests use this same instance, so a setting changed here reaches the next
// paint and would also reach the next test if init did not reset it.
SettingConfig* config() { return SettingConfig::getInstance(); }

// Everything the renderer reads, at its defaults.
void resetSettings()
{
    SettingConfig* c = config();
    c->setDisplayChange(0);
    c->setBrightness(0.0f);
    c->setExposure(0.0f);
    // Contrast 0.08 is the neutral value outside games, with factor 1. The saturation of 0 below
    // is not neutral: it gives the factor 0.95.
    c->setContrast(0.08f);
    c->setSaturation(0.0f);
    c->setSharpness(0.1f);
    c->setHueAdjust(180.0f);
    c->setMipmap(0);
    c->isHuntingMode = false;
    c->isScreenExpanding = false;
    c->isKeyguard = false;
    c->isRecording = false;
    c->isAnchorMode = false;
    c->isGameFlag = false;
    c->currentPackage.store(QString());
    c->deviceSize.store(QSize());
}

// The renderer filling a window of `size` logical pixels, as in the video
// window.
struct Shown {
    // The window is the Qt parent of the renderer and deletes it, so render is only valid while
    // this object lives. It stays null when the window was not exposed in time, which the QVERIFY
    // after each showRender call turns into a failure.
    std::unique_ptr<QWidget> window;
    VideoRender* render = nullptr;
    explicit operator bool() const { return render; }
    VideoRender* operator->() const { return render; }
    VideoRender& operator*() const { return *render; }
};

Shown showRender(const QSize& size)
{
    Shown shown;
    shown.window = std::make_unique<QWidget>();
    shown.window->resize(size);
    auto* render = new VideoRender(shown.window.get());
    render->resize(size);
    shown.window->show();
    // Software OpenGL on a busy machine may take a while for the first map.
    if (QTest::qWaitForWindowExposed(shown.window.get(), 20000))
        shown.render = render;
    return shown;
}

QImage draw(VideoRender& render, YuvFrame& frame)
{
    // grabFramebuffer paints at once and reads the result back, so the picture shows the frame
    // just uploaded without a turn of the event loop.
    upload(render, frame);
    return render.grabFramebuffer();
}

} // namespace

// Each test sets its options in the shared configuration, shows a renderer, uploads a frame and
// compares pixels with colours from RenderFixture. Besides the configuration, the process-wide
// mipmap timing outlives a test, and init restores both before each test function and each data
// row. The tests can therefore run alone or in another order.
class TestVideoRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void flatColours_data();
    void flatColours();
    void orientation();
    void wideStrides_data();
    void wideStrides();
    void narrowStrideRefused();
    void oddSize();
    void fourThreeBox_data();
    void fourThreeBox();
    void enhancement_data();
    void enhancement();
    void sharpening();
    void huntingMode_data();
    void huntingMode();
    void grabsWhileRecording();
    void mipmapKeptWhenFast();
    void mipmapSwitchedOffWhenSlow();
    void firstFrameOfNewSize();
    void screenshot();
};

void TestVideoRender::init()
{
    resetSettings();
    // The timing object belongs to the whole process. mipmapSwitchedOffWhenSlow gives it a lambda
    // that refers to a local variable, so that clock has to be replaced before another test
    // uploads a frame.
    MipmapTiming::process().reset(MipmapTiming::Clock());
}

void TestVideoRender::flatColours_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("displayChange");
    // Black, white and grey by their documented values; colours in gamut, so
    // neither the oracle nor the renderer clamps before the vibrance step.
    const struct { const char* name; int y, u, v; } patches[] = {
        {"black", 16, 128, 128},   {"white", 235, 128, 128}, {"grey", 126, 128, 128}, {"red", 81, 110, 196},
        {"green", 130, 95, 90},    {"blue", 70, 190, 120},   {"skin", 170, 112, 150}, {"dark teal", 60, 140, 100},
    };
    // Each patch gives two rows: displayChange 1 checks the conversion alone, 0 checks it together
    // with the default enhancement.
    for (const auto& p : patches) {
        QTest::addRow("%s plain", p.name) << p.y << p.u << p.v << 1;
        QTest::addRow("%s default enhancement", p.name) << p.y << p.u << p.v << 0;
    }
}

void TestVideoRender::flatColours()
{
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(int, displayChange);
    config()->setDisplayChange(displayChange);
    auto render = showRender(QSize(240, 320));
    QVERIFY(render);
    YuvFrame frame(QSize(240, 320));
    frame.fillAll(uchar(y), uchar(u), uchar(v));
    const QImage picture = draw(*render, frame);
    // This expects one framebuffer pixel per logical pixel; at another device pixel ratio the size
    // and the sample points would no longer fit.
    QCOMPARE(picture.size(), QSize(240, 320));

    const QVector3D plain = plainColour(uchar(y), uchar(u), uchar(v));
    // Default settings: saturation factor 0.95, contrast 1, sharpness 0.1
    // (which leaves a flat patch alone).
    Enhancement defaults;
    defaults.sharpness = 0.1f;
    // The renderer and the model take the same branch: a non-zero displayChange skips the
    // enhancement in both.
    const QColor expected = toColor(displayChange ? plain : enhancedFlat(plain, defaults));
    // The two opposite corners catch errors in sampling at the border that the centre would hide.
    for (const QPoint p : {QPoint(0, 0), QPoint(120, 160), QPoint(239, 319)})
        QVERIFY2(channelDistance(picture.pixel(p), expected) <= kTolerance,
                 qPrintable(QStringLiteral("at (%1,%2): %3, expected %4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(QColor(picture.pixel(p)).name(), expected.name())));
    if (displayChange && u == 128 && v == 128) {
        // The documented grey points, independent of swscale.
        const int level = y == 16 ? 0 : y == 235 ? 255 : 128;
        // For y = 126 the value is (126 - 16) * 255 / 219 = 128.08, hence 128.
        QVERIFY(channelDistance(picture.pixel(120, 160), QColor(level, level, level)) <= 2);
    }
}

void TestVideoRender::orientation()
{
    config()->setDisplayChange(1);
    auto render = showRender(QSize(200, 300));
    QVERIFY(render);
    // The lower half is never filled, so the checks for black below rest on the picture a new
    // YuvFrame starts with.
    YuvFrame frame(QSize(200, 300));
    frame.fill(QRect(0, 0, 200, 150), 235, 128, 128);
    // Filled after the white half, so the band replaces it in columns 0 to 19 over the full
    // height.
    frame.fill(QRect(0, 0, 20, 300), 81, 110, 196); // red band on the left
    const QImage picture = draw(*render, frame);
    const QColor white(255, 255, 255), black(0, 0, 0);
    const QColor red = toColor(plainColour(81, 110, 196));
    // White above black excludes a vertical flip, and red on the left only excludes a mirrored
    // picture. Rows 140 and 160 keep ten rows away from the edge at 150, where filtering could
    // blend the two.
    QVERIFY(channelDistance(picture.pixel(100, 0), white) <= kTolerance);
    QVERIFY(channelDistance(picture.pixel(100, 140), white) <= kTolerance);
    QVERIFY(channelDistance(picture.pixel(100, 160), black) <= kTolerance);
    QVERIFY(channelDistance(picture.pixel(100, 299), black) <= kTolerance);
    QVERIFY(channelDistance(picture.pixel(5, 10), red) <= kTolerance);
    QVERIFY(channelDistance(picture.pixel(195, 10), white) <= kTolerance);
}

void TestVideoRender::wideStrides_data()
{
    QTest::addColumn<int>("strideY");
    QTest::addColumn<int>("strideC");
    // A row of 480 pixels is followed by 32 padding bytes in luma and 16 in chroma.
    QTest::newRow("aligned padding") << 512 << 256;
    // Rows not a multiple of 4 bytes apart.
    QTest::newRow("odd strides") << 483 << 243;
}

void TestVideoRender::wideStrides()
{
    QFETCH(int, strideY);
    QFETCH(int, strideC);
    config()->setDisplayChange(1);
    auto render = showRender(QSize(480, 640));
    QVERIFY(render);
    // The padding is 255, brighter than the grey picture, so padding bytes that reach the screen
    // are counted as bright pixels below.
    YuvFrame frame(QSize(480, 640), strideY, strideC, 255);
    frame.fillAll(126, 128, 128);
    frame.fill(QRect(0, 0, 480, 8), 16, 128, 128); // dark first rows: a shear shows as a slanted edge
    const QImage picture = draw(*render, frame);
    const QColor grey = toColor(plainColour(126, 128, 128));
    // bright catches padding drawn as picture. wrong catches a deviation in either direction, such
    // as the dark first rows slanting into the grey area.
    int bright = 0, wrong = 0;
    for (int y = 8; y < 640; ++y)
        for (int x = 0; x < 480; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > grey.red() + kTolerance || qGreen(p) > grey.green() + kTolerance)
                ++bright;
            if (channelDistance(p, grey) > kTolerance)
                ++wrong;
        }
    QCOMPARE(bright, 0);
    QCOMPARE(wrong, 0);
    // The far end of a dark row must still be dark, which shows that the row was neither cut short
    // nor shifted.
    QVERIFY(channelDistance(picture.pixel(479, 3), QColor(0, 0, 0)) <= kTolerance);
}

void TestVideoRender::narrowStrideRefused()
{
    // A luma stride narrower than the picture would make GL read past the
    // end of the plane: that plane is left as it was.
    config()->setDisplayChange(1);
    auto render = showRender(QSize(64, 64));
    QVERIFY(render);
    // The white frame gives all three planes known contents, so a refused upload can be told from
    // one that went through.
    YuvFrame white(QSize(64, 64));
    white.fillAll(235, 128, 128);
    draw(*render, white);
    // The buffer holds exactly 64 rows of 63 bytes. Its luma of 16 would turn the picture black if
    // it were uploaded.
    QByteArray tight(63 * 64, char(16));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stride 63 narrower than plane 0"));
    // The chroma planes are the white frame's own, so only the luma plane could change the
    // picture.
    render->setFrameData(reinterpret_cast<uchar*>(tight.data()), white.plane(1), white.plane(2), 63,
                         quint32(white.strideC), quint32(white.strideC));
    QVERIFY(channelDistance(render->grabFramebuffer().pixel(32, 32), QColor(255, 255, 255)) <= kTolerance);
}

void TestVideoRender::oddSize()
{
    config()->setDisplayChange(1);
    auto render = showRender(QSize(480, 853));
    QVERIFY(render);
    YuvFrame frame(QSize(480, 853));
    QCOMPARE(frame.chroma, QSize(240, 427));
    frame.fillAll(126, 128, 128);
    // The 427th chroma row covers luma row 852 alone. Rounding 853 / 2 down would upload 426 rows
    // and lose the colour.
    frame.fillChromaRow(426, 90, 200); // a colour only in the last chroma row
    const QImage picture = draw(*render, frame);
    const QColor grey = toColor(plainColour(126, 128, 128));
    const QColor tinted = toColor(plainColour(126, 90, 200));
    // The two colours have to be far apart, or the checks below could pass with the wrong row.
    QVERIFY(channelDistance(grey.rgb(), tinted) > 40);
    for (int x : {0, 240, 479}) {
        // The centre of row 852 falls at 852.5 / 853 * 427 = 426.75 in chroma rows, past the last
        // texel centre at 426.5. With clamping at the edge it takes the tinted row alone, so no
        // blend has to be allowed for.
        QVERIFY2(channelDistance(picture.pixel(x, 852), tinted) <= kTolerance,
                 qPrintable(QColor(picture.pixel(x, 852)).name() + " vs " + tinted.name()));
        QVERIFY(channelDistance(picture.pixel(x, 840), grey) <= kTolerance);
    }
}

void TestVideoRender::fourThreeBox_data()
{
    QTest::addColumn<bool>("expanding");
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("keyguard");
    QTest::addColumn<bool>("cropped");
    // Cropping needs an expanded screen, this package and no lock screen. Each later row breaks
    // one of the three conditions.
    QTest::newRow("ultra-wide PUBG") << true << "com.tencent.ig" << false << true;
    QTest::newRow("lock screen") << true << "com.tencent.ig" << true << false;
    QTest::newRow("other game") << true << "com.tencent.tmgp.sgame" << false << false;
    QTest::newRow("not ultra-wide") << false << "com.tencent.ig" << false << false;
}

void TestVideoRender::fourThreeBox()
{
    QFETCH(bool, expanding);
    QFETCH(QString, package);
    QFETCH(bool, keyguard);
    QFETCH(bool, cropped);
    config()->setDisplayChange(1);
    config()->isScreenExpanding = expanding;
    config()->currentPackage.store(package);
    config()->isKeyguard = keyguard;
    auto render = showRender(QSize(1920, 1080));
    QVERIFY(render);
    // The frame is much smaller than the window, so a box worked out from the frame size instead
    // of the framebuffer would miss the columns checked below.
    YuvFrame frame(QSize(640, 360));
    frame.fillAll(235, 128, 128);
    const QImage picture = draw(*render, frame);
    QCOMPARE(picture.size(), QSize(1920, 1080));
    const QColor white(255, 255, 255), black(0, 0, 0);
    // Without the crop the white frame fills the whole framebuffer, so the outer columns are white
    // too.
    const QColor outside = cropped ? black : white;
    for (int y : {0, 540, 1079}) {
        // The box is 1440 pixels wide and covers columns 240 to 1679. Checking the pixels on both
        // sides of each edge leaves no room for an error of one column.
        QVERIFY(channelDistance(picture.pixel(0, y), outside) <= kTolerance);
        QVERIFY(channelDistance(picture.pixel(239, y), outside) <= kTolerance);
        QVERIFY(channelDistance(picture.pixel(240, y), white) <= kTolerance);
        QVERIFY(channelDistance(picture.pixel(1679, y), white) <= kTolerance);
        QVERIFY(channelDistance(picture.pixel(1680, y), outside) <= kTolerance);
        QVERIFY(channelDistance(picture.pixel(1919, y), outside) <= kTolerance);
    }
}

void TestVideoRender::enhancement_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<float>("stored");
    QTest::addColumn<bool>("game");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<float>("contrast");
    QTest::addColumn<float>("brightness");
    QTest::addColumn<float>("exposure");
    QTest::addColumn<float>("saturation");
    // Each row changes one setting from its default; sharpness is 0 so a flat
    // patch shows the colour steps alone. The last four columns are the
    // shader factors the documented formulas give for the row.
    QTest::newRow("brightness up") << "brightness" << 0.1f << false << 126 << 128 << 128 << 1.0f << 0.1f << 0.0f << 0.95f;
    QTest::newRow("brightness down") << "brightness" << -0.2f << false << 170 << 112 << 150 << 1.0f << -0.2f << 0.0f << 0.95f;
    QTest::newRow("exposure up") << "exposure" << 0.5f << false << 100 << 128 << 128 << 1.0f << 0.0f << 0.5f << 0.95f;
    QTest::newRow("exposure down") << "exposure" << -1.0f << false << 170 << 112 << 150 << 1.0f << 0.0f << -1.0f << 0.95f;
    // Stored 0.5 outside games: c = 0.42, factor 1 + 0.87 * 0.42.
    QTest::newRow("contrast up, dark") << "contrast" << 0.5f << false << 60 << 128 << 128 << 1.3654f << 0.0f << 0.0f << 0.95f;
    // The same factor is tried on a patch darker and on one lighter than middle grey, because
    // contrast moves the two in opposite directions.
    QTest::newRow("contrast up, light") << "contrast" << 0.5f << false << 200 << 128 << 128 << 1.3654f << 0.0f << 0.0f << 0.95f;
    // In a game the stored value counts whole: factor 1 + 0.87 * 0.5.
    QTest::newRow("contrast up in a game") << "contrast" << 0.5f << true << 60 << 128 << 128 << 1.435f << 0.0f << 0.0f << 0.95f;
    // Stored -0.3 outside games: c = -0.38, factor 1 / (1 + 0.87 * 0.38).
    QTest::newRow("contrast down") << "contrast" << -0.3f << false << 200 << 128 << 128 << 0.75155f << 0.0f << 0.0f << 0.95f;
    QTest::newRow("saturation up") << "saturation" << 0.35f << false << 81 << 110 << 196 << 1.0f << 0.0f << 0.0f << 2.0f;
    QTest::newRow("saturation middle") << "saturation" << 0.2f << false << 130 << 95 << 90 << 1.0f << 0.0f << 0.0f << 1.55f;
    // Saturation cannot change a grey, so this row expects the default picture. enhancement knows
    // it by its name and skips the check that the setting has a visible effect.
    QTest::newRow("saturation leaves grey") << "saturation" << 0.35f << false << 126 << 128 << 128 << 1.0f << 0.0f << 0.0f << 2.0f;
}

void TestVideoRender::enhancement()
{
    QFETCH(QString, key);
    QFETCH(float, stored);
    QFETCH(bool, game);
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(float, contrast);
    QFETCH(float, brightness);
    QFETCH(float, exposure);
    QFETCH(float, saturation);
    config()->setSharpness(0.0f);
    config()->isGameFlag = game;
    // A key that matches none of the names lands in the saturation branch, so a new setting in the
    // table needs a branch of its own.
    if (key == "brightness")
        config()->setBrightness(stored);
    else if (key == "exposure")
        config()->setExposure(stored);
    else if (key == "contrast")
        config()->setContrast(stored);
    else
        config()->setSaturation(stored);

    auto render = showRender(QSize(160, 160));
    QVERIFY(render);
    YuvFrame frame(QSize(160, 160));
    frame.fillAll(uchar(y), uchar(u), uchar(v));
    const QImage picture = draw(*render, frame);
    const QVector3D plain = plainColour(uchar(y), uchar(u), uchar(v));
    // The model takes shader factors and the renderer takes stored values. A row therefore also
    // checks the step between them, for example stored 0.5 to factor 1.3654.
    Enhancement e;
    e.contrast = contrast;
    e.brightness = brightness;
    e.exposure = exposure;
    e.saturation = saturation;
    const QColor expected = toColor(enhancedFlat(plain, e));
    // The picture with default factors. The expected colour has to lie more than 6 levels away
    // from it, so with a tolerance of 3 a renderer that ignores the setting cannot pass.
    const QColor unchanged = toColor(enhancedFlat(plain, Enhancement()));
    const QRgb got = picture.pixel(80, 80);
    QVERIFY2(channelDistance(got, expected) <= kTolerance,
             qPrintable(QColor(got).name() + " expected " + expected.name()));
    if (QTest::currentDataTag() != QByteArray("saturation leaves grey"))
        QVERIFY2(channelDistance(expected.rgb(), unchanged) > 2 * kTolerance, "the row must change the picture");

    // "display_change" 1 shows the plain conversion whatever the settings.
    config()->setDisplayChange(1);
    // No frame is uploaded again: the textures keep their contents, and the paint reads
    // displayChange anew.
    render->repaint();
    QVERIFY(channelDistance(render->grabFramebuffer().pixel(80, 80), toColor(plain)) <= kTolerance);
}

void TestVideoRender::sharpening()
{
    // A vertical edge between two greys: sharpening darkens the last column
    // of the dark side and lightens the first of the light side by
    // sharpness times the step, exactly one texel from the edge.
    auto render = showRender(QSize(200, 100));
    QVERIFY(render);
    // Window and frame have the same size, so one screen pixel is one texel and the edge lies
    // exactly between columns 99 and 100.
    YuvFrame frame(QSize(200, 100));
    frame.fill(QRect(0, 0, 100, 100), 100, 128, 128);
    frame.fill(QRect(100, 0, 100, 100), 160, 128, 128);
    const QVector3D dark = plainColour(100, 128, 128);
    const QVector3D light = plainColour(160, 128, 128);
    Enhancement flat;
    flat.saturation = 0.95f;
    // Sharpness 0 is the control, where both edge columns must equal their flat colours.
    for (float s : {0.0f, 0.5f}) {
        config()->setSharpness(s);
        const QImage picture = draw(*render, frame);
        const QVector3D darkFlat = enhancedFlat(dark, flat);
        const QVector3D lightFlat = enhancedFlat(light, flat);
        // The step is taken between the colours before enhancement and added to the enhanced
        // colour. A luma step of 60 is about 70 levels in RGB, so s = 0.5 moves each edge column
        // by about 35.
        const QColor atDarkEdge = toColor(darkFlat + (dark - light) * s);
        const QColor atLightEdge = toColor(lightFlat + (light - dark) * s);
        QVERIFY2(channelDistance(picture.pixel(99, 50), atDarkEdge) <= kTolerance,
                 qPrintable(QColor(picture.pixel(99, 50)).name() + " vs " + atDarkEdge.name()));
        QVERIFY(channelDistance(picture.pixel(100, 50), atLightEdge) <= kTolerance);
        // Columns 97 and 102 have only equal neighbours. A texel size that is too large would
        // bring the edge into their reach and change them.
        QVERIFY(channelDistance(picture.pixel(97, 50), toColor(darkFlat)) <= kTolerance);
        QVERIFY(channelDistance(picture.pixel(102, 50), toColor(lightFlat)) <= kTolerance);
    }
}

void TestVideoRender::huntingMode_data()
{
    QTest::addColumn<float>("hue");
    QTest::addColumn<int>("displayChange");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    // At hue 0 the rotation matrix is the identity, so the first two rows show the inversion
    // alone.
    QTest::newRow("no rotation inverts white") << 0.0f << 0 << 235 << 128 << 128;
    QTest::newRow("no rotation inverts red") << 0.0f << 0 << 81 << 110 << 196;
    QTest::newRow("half turn") << 180.0f << 0 << 81 << 110 << 196;
    QTest::newRow("quarter turn") << 90.0f << 0 << 130 << 95 << 90;
    // displayChange 1 takes precedence over hunting mode, so the plain colour is expected.
    QTest::newRow("plain picture ignores it") << 180.0f << 1 << 81 << 110 << 196;
}

void TestVideoRender::huntingMode()
{
    QFETCH(float, hue);
    QFETCH(int, displayChange);
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    config()->isHuntingMode = true;
    config()->setHueAdjust(hue);
    config()->setDisplayChange(displayChange);
    auto render = showRender(QSize(160, 160));
    QVERIFY(render);
    YuvFrame frame(QSize(160, 160));
    frame.fillAll(uchar(y), uchar(u), uchar(v));
    const QRgb got = draw(*render, frame).pixel(80, 80);
    const QVector3D plain = plainColour(uchar(y), uchar(u), uchar(v));
    Enhancement e;
    e.sharpness = 0.1f;
    e.hunting = true;
    e.hueDegrees = hue;
    const QColor expected = toColor(displayChange ? plain : enhancedFlat(plain, e));
    QVERIFY2(channelDistance(got, expected) <= kTolerance,
             qPrintable(QColor(got).name() + " expected " + expected.name()));
    // Only the white row has this luma. Its inversion is black, which is checked here without the
    // help of the model.
    if (y == 235)
        QVERIFY(channelDistance(got, QColor(0, 0, 0)) <= kTolerance);
}

void TestVideoRender::grabsWhileRecording()
{
    config()->setDisplayChange(1);
    auto render = showRender(QSize(120, 200));
    QVERIFY(render);
    QVERIFY(render->copyGrabbedImage().isNull());
    YuvFrame white(QSize(120, 200));
    white.fillAll(235, 128, 128);
    // Left unfilled, as a new YuvFrame is black.
    YuvFrame black(QSize(120, 200));

    draw(*render, white);
    QVERIFY2(render->copyGrabbedImage().isNull(), "nothing is grabbed while not recording");

    config()->isRecording = true;
    // The upload schedules the paint that grabs, as for every frame.
    upload(*render, white);
    // The grab happens in a paint that the event loop delivers later, so the test has to keep the
    // loop turning until the picture is there. Calling draw instead would paint directly and not
    // show that an upload schedules a paint.
    QTRY_VERIFY_WITH_TIMEOUT(!render->copyGrabbedImage().isNull(), 20000);
    const QImage grabbed = render->copyGrabbedImage();
    QCOMPARE(grabbed.size(), QSize(120, 200));
    QCOMPARE(grabbed.depth(), 32);
    QVERIFY(channelDistance(grabbed.pixel(60, 100), QColor(255, 255, 255)) <= kTolerance);

    // After recording the last grabbed picture stays.
    config()->isRecording = false;
    // The framebuffer turns black while the grabbed copy stays white, so this paint no longer
    // grabbed.
    upload(*render, black);
    QVERIFY(channelDistance(render->grabFramebuffer().pixel(60, 100), QColor(0, 0, 0)) <= kTolerance);
    QVERIFY(channelDistance(render->copyGrabbedImage().pixel(60, 100), QColor(255, 255, 255)) <= kTolerance);
}

void TestVideoRender::mipmapKeptWhenFast()
{
    config()->setMipmap(1);
    config()->setDisplayChange(1);
    auto render = showRender(QSize(240, 320));
    QVERIFY(render);
    YuvFrame frame(QSize(240, 320));
    frame.fillAll(81, 110, 196);
    const QImage picture = draw(*render, frame);
    QVERIFY(channelDistance(picture.pixel(120, 160), toColor(plainColour(81, 110, 196))) <= kTolerance);
    // Measuring ends only with an upload judged fast. This shows that the upload was really timed
    // and that mipmaps were not kept merely because nobody measured.
    QVERIFY(MipmapTiming::process().measuringDone());
    QCOMPARE(config()->getMipmap(), 1);
}

void TestVideoRender::mipmapSwitchedOffWhenSlow()
{
    qint64 now = 0;
    // Every reading of the clock is 51 ms after the previous one.
    MipmapTiming::process().reset([&now] { return now += 51; });
    config()->setMipmap(1);
    config()->setDisplayChange(1);
    auto render = showRender(QSize(240, 320));
    QVERIFY(render);
    YuvFrame frame(QSize(240, 320));
    frame.fillAll(235, 128, 128);
    // One call covers two steps: the upload is judged slow and switches the setting off, then the
    // paint for the grab finds the setting changed and rebuilds the textures.
    const QImage rebuilt = draw(*render, frame);
    QCOMPARE(config()->getMipmap(), 0);
    // A slow verdict leaves the measuring open, as in the timing rule itself.
    QVERIFY(!MipmapTiming::process().measuringDone());
    // The paint after the switch-off makes the textures again and shows black.
    QVERIFY(channelDistance(rebuilt.pixel(120, 160), QColor(0, 0, 0)) <= kTolerance);
    // The rebuilt textures are empty until the next frame arrives, and from then on the picture is
    // back.
    upload(*render, frame);
    QVERIFY(channelDistance(render->grabFramebuffer().pixel(120, 160), QColor(255, 255, 255)) <= kTolerance);
}

void TestVideoRender::firstFrameOfNewSize()
{
    config()->setDisplayChange(1);
    YuvFrame white(QSize(100, 100));
    white.fillAll(235, 128, 128);
    {
        // Never shown: no context, nothing to upload to, nothing breaks.
        VideoRender hidden;
        upload(hidden, white);
    }
    auto render = showRender(QSize(100, 100));
    QVERIFY(render);
    // Puts textures of 100x100 in place, so the next frame really is a change of size.
    QVERIFY(channelDistance(draw(*render, white).pixel(50, 50), QColor(255, 255, 255)) <= kTolerance);

    // A new size while the widget cannot paint (Qt also defers a repaint
    // while the previous picture is being composed): the frame that comes
    // with the size still shows.
    render->hide();
    YuvFrame grey(QSize(80, 120));
    grey.fillAll(126, 128, 128);
    // The widget is hidden, so no paint comes between the new size and its data. Textures made
    // only at the next paint would lose this frame.
    upload(*render, grey);
    render->show();
    // The window remains 100x100 and the frame is stretched over it, so the centre pixel is valid
    // for each frame size in this test.
    QVERIFY(channelDistance(render->grabFramebuffer().pixel(50, 50), toColor(plainColour(126, 128, 128))) <=
            kTolerance);
    // Many sizes in a row, each with one frame and no paint between.
    for (int i = 0; i < 5; ++i) {
        // The width grows from 60 to 68 and the luma from 40 to 200. The check after the loop
        // expects 200, so an earlier frame left on screen is noticed.
        YuvFrame frame(QSize(60 + 2 * i, 90));
        frame.fillAll(uchar(40 + 40 * i), 128, 128);
        upload(*render, frame);
    }
    QVERIFY(channelDistance(render->grabFramebuffer().pixel(50, 50), toColor(plainColour(200, 128, 128))) <=
            kTolerance);
}

void TestVideoRender::screenshot()
{
    // A phone-sized test picture from ffmpeg's testsrc2, shown at half size
    // with the default enhancement, kept in the build folder for people to
    // look at.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString raw = dir.filePath("testsrc2.yuv");
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // Raw yuv420p output is the Y, U and V planes one after another without padding or header,
    // which is what the slicing below expects. The test needs an ffmpeg program on the search
    // path; if it cannot be started, waitForFinished returns false.
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=720x1600:rate=1", "-frames:v",
                            "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", raw});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QFile file(raw);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    YuvFrame frame(QSize(720, 1600));
    const int lumaBytes = 720 * 1600, chromaBytes = 360 * 800;
    // 1152000 luma bytes plus twice 288000 chroma bytes, 1728000 in all.
    QCOMPARE(bytes.size(), lumaBytes + 2 * chromaBytes);
    // The planes are replaced by tightly packed ones, so the frame's strides have to be the bare
    // widths 720 and 360. Passing no strides to the constructor is what asks for that here.
    frame.planes[0] = bytes.left(lumaBytes);
    frame.planes[1] = bytes.mid(lumaBytes, chromaBytes);
    frame.planes[2] = bytes.mid(lumaBytes + chromaBytes, chromaBytes);

    auto render = showRender(QSize(360, 800));
    QVERIFY(render);
    const QImage picture = draw(*render, frame);
#ifdef QVX_RENDER_GLES
    // The two builds save under different names, so one run does not overwrite the other's
    // picture. The folder is a string literal from the build, joined to the name by the compiler.
    const QString path = QStringLiteral(QVX_RENDER_ARTIFACT_DIR "/videorender_screenshot_gles.png");
#else
    const QString path = QStringLiteral(QVX_RENDER_ARTIFACT_DIR "/videorender_screenshot.png");
#endif
    QVERIFY(picture.save(path));
    qInfo() << "screenshot:" << path;

    // The plain picture against swscale scaled to the same size: the two
    // filters differ at edges only.
    config()->setDisplayChange(1);
    render->repaint();
    const QImage plain = render->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    // swscaleRgb leaves out the vibrance step that the plain picture has, so the limit on the mean
    // has to cover that as well as the different filters.
    const QImage oracle = swscaleRgb(frame, QSize(360, 800));
    double sum = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 360; ++x) {
            const QRgb p = plain.pixel(x, y), o = oracle.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(o)) + std::abs(qGreen(p) - qGreen(o)) + std::abs(qBlue(p) - qBlue(o));
        }
    // The mean runs over 864000 channel values. It tolerates large differences at a few edges but
    // not a shift of the whole picture or a wrong colour matrix.
    const double mean = sum / (360.0 * 800.0 * 3.0);
    QVERIFY2(mean < 6.0, qPrintable(QString::number(mean)));
}

// Runs once before all tests and before the first init. If it fails, QtTest skips the test
// functions, so no pixels are compared on the wrong kind of context.
void TestVideoRender::initTestCase()
{
    auto render = showRender(QSize(64, 64));
    QVERIFY(render);
    // The widget has a context only after it was shown, which is why a window is opened here
    // first.
    QVERIFY(render->context());
#ifdef QVX_RENDER_GLES
    QVERIFY2(render->context()->isOpenGLES(), "this run must draw on an OpenGL ES context");
#else
    QVERIFY(!render->context()->isOpenGLES());
#endif
    qInfo() << "GL_VERSION" << reinterpret_cast<const char*>(render->context()->functions()->glGetString(GL_VERSION));
}

// QTEST_MAIN would create the application object itself. The attribute and the default surface
// format have to be set before that object exists, so the sequence is written out here.
int main(int argc, char* argv[])
{
#ifdef QVX_RENDER_GLES
    // The program's one-shot OpenGL ES choice, on Mesa's ES driver: no
    // ANGLE, so the fragment program's own precision line is all it gets.
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(2, 0);
    QSurfaceFormat::setDefaultFormat(format);
#endif
    QApplication app(argc, argv);
    TestVideoRender test;
    // The return value is the number of failed tests, so the process ends with 0 only when all
    // passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videorender.moc"
