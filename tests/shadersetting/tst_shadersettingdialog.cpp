// The image-enhancement dialog: its rows start from the stored settings,
// slider and spin box agree at every position and store the value shown,
// the two switches toggle their settings and texts, and each row moved by
// a user (keys on the slider, a value typed into the spin box) changes the
// picture the renderer shows on screen as the renderer's rules say.
#include "RealInput.h"
#include "RenderFixture.h"
#include "SettingConfig.h"
#include "ShaderSettingDialog.h"
#include "SliderScale.h"
#include "VideoRender.h"
#include "VideoRenderRules.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QtTest>

#include <memory>

using namespace RenderFixture;

namespace {

// Largest channelDistance() accepted between a pixel read from the screen and the computed colour.
constexpr int kTolerance = 3;

SettingConfig* cfg() { return SettingConfig::getInstance(); }

// Puts the shared settings into the state the tests count on: hue 180 is expected as slider
// position 18000, and the switch test needs display change 0 and font enhancement on, since its
// first clicks flip them.
void resetSettings()
{
    SettingConfig* c = cfg();
    c->setDisplayChange(0);
    c->setBrightness(0.0f);
    c->setExposure(0.0f);
    c->setContrast(0.08f);
    c->setSaturation(0.0f);
    c->setSharpness(0.0f);
    c->setHueAdjust(180.0f);
    c->setGammaSize(0.0f);
    c->setFontEnhance(true);
    c->isHuntingMode = false;
    c->isGameFlag = false;
    c->currentPackage.store(QString());
}

} // namespace

// Most slots drive the dialog's widgets directly and compare them with the SettingConfig
// singleton. pictureFollowsRows() instead sends real input and reads the screen, so it needs a
// desktop session where RealInput is available. Widgets are found by object name, which ties the
// strings here to the names the dialog gives them.
class TestShaderSettingDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void startsFromStore();
    void sliderAndSpinBoxAgree_data();
    void sliderAndSpinBoxAgree();
    void spinBoxToSlider();
    void switches();
    void pictureFollowsRows_data();
    void pictureFollowsRows();

private:
    // Looks a widget up by type and object name. A miss ends the whole run through qFatal(), so
    // callers can use the result without a null check. QVERIFY would not compile here, as it
    // returns without a value.
    template<typename T> T* child(ShaderSettingDialog& d, const char* name)
    {
        T* w = d.findChild<T*>(name);
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
};

void TestShaderSettingDialog::init()
{
    resetSettings();
}

void TestShaderSettingDialog::startsFromStore()
{
    // Stored before the dialog is built, since the rows take their starting positions from the
    // settings at that point.
    cfg()->setSaturation(0.29f);
    cfg()->setContrast(0.08f);
    ShaderSettingDialog d(nullptr);
    QCOMPARE(d.width(), 420);
    QCOMPARE(d.minimumWidth(), 420);
    QCOMPARE(d.maximumWidth(), 420);
    QVERIFY(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
    // Sliders hold whole hundredths of the setting, so 180.0 is position 18000.
    QCOMPARE(child<QSlider>(d, "hueAdjustSlider")->value(), 18000);
    QCOMPARE(child<QDoubleSpinBox>(d, "hueAdjustSpinBox")->value(), 180.0);
    QCOMPARE(child<QDoubleSpinBox>(d, "hueAdjustSpinBox")->text(), QString("180.00"));
    // Stored floats such as 0.29 are a hair below their hundredth.
    QCOMPARE(child<QSlider>(d, "staurationSlider")->value(), 29);
    QCOMPARE(child<QSlider>(d, "contrastSlider")->value(), 8);
    QCOMPARE(child<QSlider>(d, "hueAdjustSlider")->minimum(), -18000);
    QCOMPARE(child<QSlider>(d, "sharpnessSlider")->maximum(), 150);
    QCOMPARE(child<QDoubleSpinBox>(d, "staturationSpinBox")->maximum(), 5.0);
    // isHidden() is used because the dialog itself is never shown in this test: isVisible() would
    // be false for every child, hidden on purpose or not.
    QVERIFY(child<QWidget>(d, "fontWidget")->isHidden());
    QCOMPARE(child<QPushButton>(d, "displayReset")->text(), QString("Image quality restoration"));
    QCOMPARE(child<QPushButton>(d, "fontEnhan")->text(), QString("Text restoration"));
}

// Each row pairs a slider and a spin box with the name of the setting they edit. The spellings
// must match the object names and the key names exactly: a wrong widget name aborts the run in
// child(), a wrong key fails the lookup check.
void TestShaderSettingDialog::sliderAndSpinBoxAgree_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("key");
    QTest::newRow("saturation") << "staurationSlider" << "staturationSpinBox" << "Stauration";
    QTest::newRow("exposure") << "exposureSlider" << "exposureSpinBox" << "Exposure";
    QTest::newRow("brightness") << "brightnessSlider" << "brightnessSpinBox" << "Brightness";
    QTest::newRow("contrast") << "contrastSlider" << "contrastSpinBox" << "Constrast";
    QTest::newRow("hue") << "hueAdjustSlider" << "hueAdjustSpinBox" << "HueAdjust";
    QTest::newRow("sharpness") << "sharpnessSlider" << "sharpnessSpinBox" << "Shaprness";
    QTest::newRow("gamma") << "fontSizeSlider" << "fontSizeSpinBox" << "gamma_size";
}

void TestShaderSettingDialog::sliderAndSpinBoxAgree()
{
    QFETCH(QString, slider);
    QFETCH(QString, spin);
    QFETCH(QString, key);
    ShaderSettingDialog d(nullptr);
    QSignalSpy changed(&d, &ShaderSettingDialog::imageSettingChanged);
    auto* s = child<QSlider>(d, slider.toLatin1().constData());
    auto* box = child<QDoubleSpinBox>(d, spin.toLatin1().constData());
    // Finds the key by comparing names one by one. Count doubles as the "not found" result, which
    // is rejected before the loop uses the key.
    const SettingConfig::Key k = [&] {
        for (int i = 0; i < int(SettingConfig::Key::Count); ++i) {
            if (key == QLatin1String(SettingConfig::keyInfo(SettingConfig::Key(i)).name))
                return SettingConfig::Key(i);
        }
        return SettingConfig::Key::Count;
    }();
    QVERIFY(k != SettingConfig::Key::Count);
    // Every position: the slider stays where it was put, the spin box shows
    // its hundredth, and that is what is stored.
    int moves = 0;
    // Hue spans at least 36000 positions, from -18000 to its start at 18000, so wide ranges are
    // sampled every 7. That step shares no factor with 100, so the samples still run through every
    // pair of final digits. Narrower ranges are walked one by one.
    for (int v = s->minimum(); v <= s->maximum(); v += (s->maximum() - s->minimum() > 2000 ? 7 : 1)) {
        // Setting a slider to the value it already has emits nothing, so such a position must not
        // be counted as a move.
        if (v == s->value())
            continue;
        s->setValue(v);
        ++moves;
        QCOMPARE(s->value(), v);
        QCOMPARE(SliderScale::toSlider(box->value()), v);
        QCOMPARE(cfg()->value(k).toFloat(), float(v) / 100.0f);
    }
    // Slider and spin box update each other, so an echo from one to the other that stored again
    // would push the signal count above the number of moves.
    QCOMPARE(changed.size(), moves); // one store and one report per move
}

void TestShaderSettingDialog::spinBoxToSlider()
{
    ShaderSettingDialog d(nullptr);
    // Goes the other way, from spin box to slider. A conversion that cut off the fraction could
    // land on 498 where the float nearest 4.99 lies just below it.
    child<QDoubleSpinBox>(d, "staturationSpinBox")->setValue(4.99);
    QCOMPARE(child<QSlider>(d, "staurationSlider")->value(), 499);
    QCOMPARE(cfg()->getSaturation(), 4.99f);
    child<QSlider>(d, "hueAdjustSlider")->setValue(-9000);
    QCOMPARE(cfg()->getHueAdjust(), -90.0f);
    QCOMPARE(child<QDoubleSpinBox>(d, "hueAdjustSpinBox")->text(), QString("-90.00"));
    child<QSlider>(d, "staurationSlider")->setValue(29);
    QCOMPARE(cfg()->getSaturation(), 0.29f);
    QCOMPARE(child<QSlider>(d, "staurationSlider")->value(), 29);
    // Converting to a position, back to a value and to a position again must change nothing. These
    // values are awkward in binary: 0.29 * 100 comes out as 28.999999999999996, which truncation
    // would turn into 28.
    for (double x : {0.29, 0.57, 0.58, 1.13, 1.14, 1.15, 1.16, 2.01, -0.07})
        QCOMPARE(SliderScale::toSlider(double(SliderScale::toValue(SliderScale::toSlider(x)))), SliderScale::toSlider(x));
}

// Each switch is clicked twice, so both directions are checked and the setting ends where it
// began. The caption has to change together with the stored value.
void TestShaderSettingDialog::switches()
{
    ShaderSettingDialog d(nullptr);
    auto* reset = child<QPushButton>(d, "displayReset");
    auto* font = child<QPushButton>(d, "fontEnhan");
    reset->click();
    QCOMPARE(cfg()->getDisplayChange(), 1);
    QCOMPARE(reset->text(), QString("Image quality enhancement"));
    reset->click();
    QCOMPARE(cfg()->getDisplayChange(), 0);
    QCOMPARE(reset->text(), QString("Image quality restoration"));
    font->click();
    QVERIFY(!cfg()->isFontEnhance());
    QCOMPARE(font->text(), QString("Text enhancement"));
    font->click();
    QVERIFY(cfg()->isFontEnhance());
    QCOMPARE(font->text(), QString("Text restoration"));
}

// Each row gives one control, the input for it and the flat YUV colour to show. Chroma 128 is
// neutral grey, enough for brightness, exposure or contrast. The saturation and hue rows need a
// coloured frame, because grey looks the same at any saturation or hue.
void TestShaderSettingDialog::pictureFollowsRows_data()
{
    QTest::addColumn<QString>("row");  // slider or spin box moved by the user
    QTest::addColumn<QString>("input"); // keys: "PageUp*N", "PageDown*N", or a typed value
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<bool>("hunting");
    QTest::newRow("brightness typed 0.1") << "brightnessSpinBox" << "0.1" << 126 << 128 << 128 << false;
    QTest::newRow("exposure slider +0.5") << "exposureSlider" << "PageUp*5" << 100 << 128 << 128 << false;
    QTest::newRow("contrast typed 0.5") << "contrastSpinBox" << "0.5" << 200 << 128 << 128 << false;
    QTest::newRow("saturation slider +0.2") << "staurationSlider" << "PageUp*2" << 130 << 95 << 90 << false;
    QTest::newRow("brightness slider -0.2") << "brightnessSlider" << "PageDown*2" << 170 << 112 << 150 << false;
    QTest::newRow("hue typed 90 in hunting mode") << "hueAdjustSpinBox" << "90" << 130 << 95 << 90 << true;
}

void TestShaderSettingDialog::pictureFollowsRows()
{
    QFETCH(QString, row);
    QFETCH(QString, input);
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(bool, hunting);
    QVERIFY(RealInput::available());
    cfg()->isHuntingMode = hunting;

    // The picture, as the video window shows it.
    QWidget window;
    window.setGeometry(60, 80, 200, 200);
    auto* render = new VideoRender(&window);
    render->resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    YuvFrame frame(QSize(200, 200));
    frame.fillAll(uchar(y), uchar(u), uchar(v));
    upload(*render, frame);
    // Grabbing renders the widget at once, so the second upload reaches a renderer that has
    // already painted.
    render->grabFramebuffer();
    upload(*render, frame);

    ShaderSettingDialog dialog(nullptr);
    // Placed to the right of the video window, which spans x from 60 to 260, so that the dialog
    // does not cover the sampled pixel.
    dialog.move(700, 200);
    // The owner repaints the sessions' pictures on every change.
    connect(&dialog, &ShaderSettingDialog::imageSettingChanged, render, [render] { render->update(); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    RealInput::settle(300);

    // Reads the middle of the video window from a grab of the whole primary screen, so it sees
    // what is really displayed. The wait lets a pending repaint arrive first. Global coordinates
    // index the image directly, which holds for a screen at the origin with a pixel ratio of 1.
    auto screenPixel = [&] {
        RealInput::settle(300);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shot.pixel(window.mapToGlobal(QPoint(100, 100)));
    };
    const QVector3D plain = plainColour(uchar(y), uchar(u), uchar(v));
    // Reads the settings afresh on each call, so the same rule gives the colour before and after
    // the input.
    auto expectedNow = [&] {
        // What the renderer makes of the stored settings outside games.
        Enhancement e;
        e.contrast = VideoRenderRules::contrastUniform(cfg()->getContrast(), false);
        e.brightness = cfg()->getBrightness();
        e.exposure = cfg()->getExposure();
        e.saturation = VideoRenderRules::saturationUniform(cfg()->getSaturation());
        e.hunting = hunting;
        e.hueDegrees = cfg()->getHueAdjust();
        return toColor(enhancedFlat(plain, e));
    };
    const QColor before = expectedNow();
    // Checked before any input, so that a wrong starting picture is not blamed on the row.
    QVERIFY2(channelDistance(screenPixel(), before) <= kTolerance, qPrintable(QColor(screenPixel()).name()));

    QWidget* control = dialog.findChild<QWidget*>(row);
    QVERIFY(control);
    if (input.startsWith("Page")) {
        RealInput::click(control, QPoint(control->width() / 2, control->height() / 2));
        const QStringList parts = input.split('*');
        // The click itself may have moved the slider a page: start from the middle.
        auto* slider = qobject_cast<QSlider*>(control);
        slider->setValue(0);
        const int key = parts.first() == "PageUp" ? Qt::Key_Right : Qt::Key_Left;
        // One "page" in the table stands for ten arrow presses of one hundredth each: "PageUp*5"
        // sends 50 presses of Right, taking the slider from 0 to 50, a setting of 0.5.
        for (int i = 0; i < parts.last().toInt() * 10; ++i)
            RealInput::keyClick(key);
    } else {
        RealInput::click(control);
        // Selects the old text so that the typed value replaces it instead of being inserted into
        // it.
        RealInput::keyClick(Qt::Key_A, Qt::ControlModifier);
        RealInput::typeText(input);
        // Enter takes the value and presses no switch of the dialog.
        RealInput::keyClick(Qt::Key_Return);
        QCOMPARE(cfg()->getDisplayChange(), 0);
    }
    const QColor after = expectedNow();
    // The two colours must differ by more than twice the tolerance: with a gap above 6, a pixel
    // within 3 of the new colour cannot also be within 3 of the old one, so an unchanged picture
    // fails below.
    QVERIFY2(channelDistance(after.rgb(), before) > 2 * kTolerance, "the row must change the picture");
    const QRgb got = screenPixel();
    QVERIFY2(channelDistance(got, after) <= kTolerance,
             qPrintable(QColor(got).name() + " expected " + after.name()));

    // The quality switch shows the plain conversion whatever the rows say.
    RealInput::click(dialog.findChild<QWidget*>("displayReset"));
    QCOMPARE(cfg()->getDisplayChange(), 1);
    // The row's setting is still in the store here, so a match with the plain colour shows that
    // the switch overrides it.
    QVERIFY(channelDistance(screenPixel(), toColor(plain)) <= kTolerance);
}

QTEST_MAIN(TestShaderSettingDialog)
#include "tst_shadersettingdialog.moc"
