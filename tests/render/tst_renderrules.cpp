// The renderer's arithmetic without a GL context: uniform values, the hue
// matrix against Rodrigues' rotation, the 4:3 box, plane sizes, the driver
// version rule for the precision lines, and the mipmap timing rule on an
// injected clock.

#include "MipmapTiming.h"
#include "RenderFixture.h"
#include "VideoRenderRules.h"

#include <QFile>
#include <QtTest>

// Every test calls plain functions or a timing object it builds itself, so the slots share no
// state and need no window. The expected values are written out in the tables, apart from the hue
// matrix, which is checked against a second way of computing the rotation.
class TestRenderRules : public QObject
{
    Q_OBJECT
private slots:
    void saturation_data();
    void saturation();
    void contrast_data();
    void contrast();
    void uniforms();
    void hueMatrix_data();
    void hueMatrix();
    void fourThreeBox_data();
    void fourThreeBox();
    void cropRule();
    void planeSizes_data();
    void planeSizes();
    void precisionLines_data();
    void precisionLines();
    void fragmentProgramDeclaresPrecision();
    void mipmapTiming_data();
    void mipmapTiming();
    void mipmapTimingStopsAfterFastUpload();
};

void TestRenderRules::saturation_data()
{
    QTest::addColumn<float>("stored");
    QTest::addColumn<float>("factor");
    // The rows up to 0.35 lie on 0.95 + 3 * stored: 0.2 gives 1.55 and -0.1 gives 0.65. Continued
    // to 0.65 that line would reach 2.9, but 2.5 is expected, so the slope is lower above the
    // middle.
    QTest::newRow("default 0") << 0.0f << 0.95f;
    QTest::newRow("middle 0.35") << 0.35f << 2.0f;
    QTest::newRow("below middle") << 0.2f << 1.55f;
    QTest::newRow("above middle") << 0.65f << 2.5f;
    QTest::newRow("negative") << -0.1f << 0.65f;
}

void TestRenderRules::saturation()
{
    QFETCH(float, stored);
    QFETCH(float, factor);
    QVERIFY(qAbs(VideoRenderRules::saturationUniform(stored) - factor) < 1e-5f);
}

void TestRenderRules::contrast_data()
{
    QTest::addColumn<float>("stored");
    QTest::addColumn<bool>("game");
    QTest::addColumn<float>("factor");
    // Outside games 0.08 is subtracted from the stored value first, so the default is neutral
    // there but not in a game. A result c of zero or more gives 1 + 0.87 * c, a negative one gives
    // 1 / (1 + 0.87 * |c|). Stored -0.3 outside games makes c = -0.38 and the factor 1 / 1.3306.
    QTest::newRow("default outside games") << 0.08f << false << 1.0f;
    QTest::newRow("default in games") << 0.08f << true << 1.0696f;
    QTest::newRow("raised") << 0.5f << false << 1.3654f;
    QTest::newRow("lowered") << -0.3f << false << 1.0f / 1.3306f;
    QTest::newRow("zero in games") << 0.0f << true << 1.0f;
    QTest::newRow("zero outside games") << 0.0f << false << 1.0f / (1.0f + 0.87f * 0.08f);
}

void TestRenderRules::contrast()
{
    QFETCH(float, stored);
    QFETCH(bool, game);
    QFETCH(float, factor);
    QVERIFY2(qAbs(VideoRenderRules::contrastUniform(stored, game) - factor) < 1e-5f,
             qPrintable(QString::number(VideoRenderRules::contrastUniform(stored, game), 'f', 6)));
}

void TestRenderRules::uniforms()
{
    VideoRenderRules::Settings s;
    s.huntingMode = true;
    s.displayChange = 1;
    s.frameSize = QSize(480, 853);
    s.sharpness = 0.1f;
    s.saturation = 0.35f;
    s.brightness = -0.05f;
    s.exposure = 0.25f;
    s.contrast = 0.08f;
    s.isGame = true;
    const VideoRenderRules::Uniforms u = VideoRenderRules::uniforms(s);
    QCOMPARE(u.openHuntingMode, 1);
    QCOMPARE(u.defaultImage, 1);
    // The two factors are the size of one texel in texture coordinates, so they follow the frame
    // and not the widget.
    QCOMPARE(u.imageWidthFactor, 1.0f / 480.0f);
    QCOMPARE(u.imageHeightFactor, 1.0f / 853.0f);
    QCOMPARE(u.sharpness, 0.1f);
    QCOMPARE(u.saturation, 2.0f);
    QCOMPARE(u.brightness, -0.05f);
    QCOMPARE(u.exposure, 0.25f);
    // isGame is set, so the stored 0.08 counts whole; outside a game the same value would give 1.
    QVERIFY(qAbs(u.contrast - 1.0696f) < 1e-5f);
    s.huntingMode = false;
    s.displayChange = 0;
    QCOMPARE(VideoRenderRules::uniforms(s).openHuntingMode, 0);
    QCOMPARE(VideoRenderRules::uniforms(s).defaultImage, 0);
}

void TestRenderRules::hueMatrix_data()
{
    QTest::addColumn<float>("degrees");
    for (float d : {0.0f, 30.0f, 90.0f, 180.0f, 270.0f, -45.0f})
        QTest::addRow("%g degrees", double(d)) << d;
}

void TestRenderRules::hueMatrix()
{
    QFETCH(float, degrees);
    const QMatrix4x4 m = VideoRenderRules::hueMatrix(degrees);
    // The three primaries pin down the whole matrix. Grey lies on the rotation axis and has to
    // stay where it is at every angle.
    for (const QVector3D& c : {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1), QVector3D(0.2f, 0.5f, 0.9f),
                               QVector3D(0.5f, 0.5f, 0.5f)}) {
        const QVector3D got = (m * QVector4D(c, 1.0f)).toVector3D();
        const QVector3D want = RenderFixture::rotateAboutGrey(c, degrees);
        QVERIFY2((got - want).length() < 1e-4f, qPrintable(QStringLiteral("colour (%1,%2,%3)")
                                                                .arg(c.x())
                                                                .arg(c.y())
                                                                .arg(c.z())));
    }
    // The fourth row and column must be those of the identity, so that the rotation neither shifts
    // a colour nor changes w.
    QCOMPARE(m.row(3), QVector4D(0, 0, 0, 1));
    QCOMPARE(m.column(3), QVector4D(0, 0, 0, 1));
    // A half turn about the grey axis has 2/3 - 1 = -1/3 on the diagonal and 2/3 everywhere else.
    if (degrees == 180.0f) {
        QVERIFY(qAbs(m(0, 0) + 0.33333f) < 1e-4f);
        QVERIFY(qAbs(m(0, 1) - 0.66667f) < 1e-4f);
        QVERIFY(qAbs(m(0, 2) - 0.66667f) < 1e-4f);
    }
    // isIdentity compares exactly, so 0 degrees may leave no rounding residue.
    if (degrees == 0.0f)
        QVERIFY(m.isIdentity());
}

void TestRenderRules::fourThreeBox_data()
{
    QTest::addColumn<QSize>("framebuffer");
    QTest::addColumn<QRect>("box");
    // The box keeps the full height and is height * 4 / 3 wide, centred: 1080 gives 1440, and
    // (1920 - 1440) / 2 = 240.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(240, 0, 1440, 1080);
    QTest::newRow("2560x1080 ultra-wide") << QSize(2560, 1080) << QRect(560, 0, 1440, 1080);
    // 601 * 4 / 3 is 801.33 and truncates to 801. Dividing before multiplying would give 800.
    QTest::newRow("truncating division") << QSize(1001, 601) << QRect(100, 0, 801, 601);
    // The box may be wider than the framebuffer. Its left edge is then negative, (800 - 1200) / 2
    // = -200, and is not clamped.
    QTest::newRow("narrower than 4:3") << QSize(800, 900) << QRect(-200, 0, 1200, 900);
}

void TestRenderRules::fourThreeBox()
{
    QFETCH(QSize, framebuffer);
    QFETCH(QRect, box);
    QCOMPARE(VideoRenderRules::fourThreeBox(framebuffer), box);
}

void TestRenderRules::cropRule()
{
    // Cropping needs the first two flags set and the third clear; each line below flips one of
    // them.
    QVERIFY(VideoRenderRules::cropsToFourThree(true, true, false));
    QVERIFY(!VideoRenderRules::cropsToFourThree(true, true, true));
    QVERIFY(!VideoRenderRules::cropsToFourThree(true, false, false));
    QVERIFY(!VideoRenderRules::cropsToFourThree(false, true, false));
    // The box is worked out in real framebuffer pixels: at 150 % Qt rounds
    // the ratio to 2, and a 960x540 widget has a 1920x1080 framebuffer.
    QCOMPARE(VideoRenderRules::framebufferSize(QSize(960, 540), 2.0), QSize(1920, 1080));
    QCOMPARE(VideoRenderRules::framebufferSize(QSize(1280, 720), 1.5), QSize(1920, 1080));
    QCOMPARE(VideoRenderRules::framebufferSize(QSize(1920, 1080), 1.0), QSize(1920, 1080));
}

void TestRenderRules::planeSizes_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("chroma");
    // Chroma sizes round up, 853 / 2 = 426.5 to 427, so the last odd row or column has a sample
    // and a 1x1 frame still has a chroma plane.
    QTest::newRow("480x853") << QSize(480, 853) << QSize(240, 427);
    QTest::newRow("odd width") << QSize(481, 853) << QSize(241, 427);
    QTest::newRow("720x1600") << QSize(720, 1600) << QSize(360, 800);
    QTest::newRow("1x1") << QSize(1, 1) << QSize(1, 1);
}

void TestRenderRules::planeSizes()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, chroma);
    QCOMPARE(VideoRenderRules::chromaSize(frame), chroma);
    QCOMPARE(VideoRenderRules::planeSize(frame, 0), frame);
    QCOMPARE(VideoRenderRules::planeSize(frame, 1), chroma);
    QCOMPARE(VideoRenderRules::planeSize(frame, 2), chroma);
}

void TestRenderRules::precisionLines_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("lines");
    // Both the ES marker and the ANGLE name have to be present, in either case of letters; the
    // rows below drop one or both of them.
    QTest::newRow("ANGLE") << QByteArray("OpenGL ES 2.0 (ANGLE 2.1.0.8613f4946861)") << true;
    QTest::newRow("ANGLE, other case") << QByteArray("opengl es 3.0 (angle 2.1.13)") << true;
    QTest::newRow("Mesa desktop") << QByteArray("4.5 (Compatibility Profile) Mesa 22.3.6") << false;
    QTest::newRow("Mesa ES") << QByteArray("OpenGL ES 3.2 Mesa 22.3.6") << false;
    QTest::newRow("ANGLE without ES") << QByteArray("4.1 ANGLE") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRenderRules::precisionLines()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, lines);
    QCOMPARE(VideoRenderRules::needsPrecisionLines(version), lines);
    const QByteArray source("void main() {}\n");
    // The comparison is exact to the byte, so the leading newline and the indentation of the added
    // lines are part of the rule.
    const QByteArray out = VideoRenderRules::fragmentSource(source, version);
    if (lines)
        QCOMPARE(out, QByteArray("\n    precision mediump int;\n    precision mediump float;\n") + source);
    else
        QCOMPARE(out, source);
}

void TestRenderRules::fragmentProgramDeclaresPrecision()
{
    // Without a default float precision a fragment program does not compile
    // on OpenGL ES drivers other than ANGLE, which get no precision lines.
    QFile file(":/shader/fragment_shader.frag");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // indexOf gives -1 for missing text, so the comparisons below also fail when a part is absent.
    // Together they require the first precision line to stand between the ifdef and its endif.
    const int ifdef = text.indexOf("#ifdef GL_ES");
    const int precision = text.indexOf("precision mediump float;");
    QVERIFY(ifdef >= 0);
    QVERIFY(precision > ifdef);
    QVERIFY(text.indexOf("#endif", ifdef) > precision);
    QVERIFY(QFile::exists(":/shader/verterx_shader.vert"));
}

void TestRenderRules::mipmapTiming_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("done");
    using V = MipmapTiming::Verdict;
    // The limit is inclusive: 50 ms still keeps mipmaps, 51 ms does not. Only a fast upload ends
    // the measuring.
    QTest::newRow("0 ms") << qint64(0) << int(V::KeepMipmaps) << true;
    QTest::newRow("50 ms") << qint64(50) << int(V::KeepMipmaps) << true;
    QTest::newRow("51 ms") << qint64(51) << int(V::SwitchOff) << false;
    QTest::newRow("400 ms") << qint64(400) << int(V::SwitchOff) << false;
}

void TestRenderRules::mipmapTiming()
{
    QFETCH(qint64, elapsed);
    QFETCH(int, verdict);
    QFETCH(bool, done);
    // The clock starts at 1000 and not at 0, so a verdict based on a single reading instead of the
    // difference would be wrong for the fast rows.
    qint64 now = 1000;
    MipmapTiming timing([&now] { return now; });
    timing.uploadStarted();
    now += elapsed;
    QCOMPARE(int(timing.uploadFinished()), verdict);
    QCOMPARE(timing.measuringDone(), done);
    QCOMPARE(int(MipmapTiming::judge(elapsed)), verdict);
}

void TestRenderRules::mipmapTimingStopsAfterFastUpload()
{
    qint64 now = 0;
    MipmapTiming timing([&now] { return now; });
    // A slow upload does not end the measuring; the next one is judged too.
    timing.uploadStarted();
    now += 80;
    QCOMPARE(timing.uploadFinished(), MipmapTiming::Verdict::SwitchOff);
    timing.uploadStarted();
    now += 10;
    QCOMPARE(timing.uploadFinished(), MipmapTiming::Verdict::KeepMipmaps);
    // Once fast, never measured again, however slow later uploads are.
    timing.uploadStarted();
    now += 500;
    QCOMPARE(timing.uploadFinished(), MipmapTiming::Verdict::NotMeasured);
    QVERIFY(timing.measuringDone());
    // A reset replaces the clock and opens the measuring again, even after a fast upload had
    // closed it.
    timing.reset([] { return qint64(0); });
    QVERIFY(!timing.measuringDone());
}

QTEST_MAIN(TestRenderRules)
#include "tst_renderrules.moc"
