// The key-map overlay over a live picture under a real X server, run once
// with a plain window manager and once with a compositor as well: the
// picture under the overlay stays visible in normal mode and under the
// editor's veil (checked on screenshots), a click on a key cap in normal
// mode plays its touch on the phone, its key plays its tap, and input
// elsewhere reaches the video window unchanged.
#include "Controller.h"
#include "GamekeyContainerWidget.h"
#include "KeyFrame.h"
#include "KeyMap.h"
#include "KeyMappingSetup.h"
#include "KeyUiTestSupport.h"
#include "SettingConfig.h"
#include "SteerWheel.h"
#include "VFrameLayout.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace KeyUiTest;

namespace {
const QString kPkg = QStringLiteral("com.example.race");
const QRect kRender(20, 20, 1200, 540);
const QSize kFrame(2400, 1080);
const QColor kPicture(30, 90, 160);

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor& c)
{
    return QString("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}
} // namespace

class TestKeyOverlayX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pictureStaysVisible();
    void inputOnTheOverlay();

private:
    QRect onScreen(const QRect& inPicture) const;
    QImage screenshot(const QString& what);

    std::unique_ptr<XTestInput> m_x;
    std::unique_ptr<SessionRig> m_rig;
    std::unique_ptr<FakeVideoWindow> m_window;
    QPointer<GamekeyContainerWidget> m_overlay;
};

void TestKeyOverlayX11::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    qputenv("QVX_KEYMAP_PATH", QByteArray("/nonexistent"));
    installKeyMapping();
    SettingConfig* config = SettingConfig::getInstance();
    config->isMiddleButtonUsed = false;
    config->setMouseControlNeverAsk(true);
    config->setKeyboardAlpha(80);
    m_x = std::make_unique<XTestInput>();
    QVERIFY(m_x->isOpen());
    m_rig = std::make_unique<SessionRig>();
    QVERIFY(m_rig->start());
    m_window = std::make_unique<FakeVideoWindow>(true);
    m_window->setWindowTitle("video");
    m_window->setGeometry(200, 150, kRender.width() + 40, kRender.height() + 40);
    m_window->setController(m_rig->controller());
    m_overlay = new GamekeyContainerWidget(nullptr);
    m_overlay->setVideoForm(m_window.get());
    m_window->setOverlay(m_overlay);
    m_rig->controller()->setKeyContainer(m_overlay);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->setPicture(kRender, kFrame, kPicture);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(writeMap(kPkg, "K1", R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[
        {"key":"Key_F","pos":{"x":0.25,"y":0.5},"posArray":[{"x":0.25,"y":0.5}],"switchMap":false,"type":"KMT_CLICK"},
        {"centerPos":{"x":0.75,"y":0.7},"downKey":"Key_S","downOffset":0.2,"leftKey":"Key_A","leftOffset":0.1,
         "rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_W","upOffset":0.37}]})"));
    m_rig->controller()->loadKeyMap(kPkg, "K1", m_window.get(), false, nullptr, false, false);
    QVERIFY(m_overlay->frameLayout());
    QVERIFY(m_overlay->isVisible());
    settle(300);
}

void TestKeyOverlayX11::cleanupTestCase()
{
    if (m_rig)
        m_rig->controller()->resetKeyMap();
    m_window.reset();
    m_rig.reset();
}

QRect TestKeyOverlayX11::onScreen(const QRect& inPicture) const
{
    return QRect(m_window->mapToGlobal(kRender.topLeft() + inPicture.topLeft()), inPicture.size());
}

QImage TestKeyOverlayX11::screenshot(const QString& what)
{
    settle(400);
    const QString path = saveScreenshot(QStringLiteral("overlay_%1_%2").arg(QStringLiteral(QVX_SCREENSHOT_TAG), what));
    if (path.isEmpty())
        return QImage();
    qInfo().noquote() << "screenshot:" << path;
    return loadImage(path);
}

void TestKeyOverlayX11::pictureStaysVisible()
{
    // The overlay lies inside the video window, over all of it.
    QCOMPARE(m_overlay->parentWidget(), static_cast<QWidget*>(m_window.get()));
    QCOMPARE(m_overlay->geometry(), m_window->rect());
    QCOMPARE(m_overlay->frameLayout()->geometry(), kRender);

    // Normal mode: the picture as it is, the caps drawn over it.
    const QImage normal = screenshot("normal");
    QVERIFY(!normal.isNull());
    const QColor open = meanColour(normal, onScreen(QRect(500, 60, 160, 120)));
    QVERIFY2(near(open, kPicture, 6), qPrintable(describe(open)));
    // The cap at (300, 270): dark in its middle, the picture around it.
    const QColor capFace = meanColour(normal, onScreen(QRect(296, 270, 8, 8)));
    // (at the setting's key opacity, 80 %)
    QVERIFY2(capFace.blue() < kPicture.blue() - 25, qPrintable(describe(capFace)));
    const QColor beside = meanColour(normal, onScreen(QRect(360, 260, 20, 20)));
    QVERIFY2(near(beside, kPicture, 6), qPrintable(describe(beside)));
    // The wheel stays drawn in normal mode.
    const QColor wheel = meanColour(normal, onScreen(QRect(895, 373, 10, 10)));
    QVERIFY2(wheel.blue() < kPicture.blue() - 30, qPrintable(describe(wheel)));

    // Edit mode: a light veil, the picture still plainly there under it.
    m_overlay->toEditMode();
    const QImage edit = screenshot("edit");
    QVERIFY(!edit.isNull());
    const QColor veiled = meanColour(edit, onScreen(QRect(500, 400, 160, 60)));
    const QColor expected(kPicture.red() + (255 - kPicture.red()) * 100 / 255,
                          kPicture.green() + (255 - kPicture.green()) * 100 / 255,
                          kPicture.blue() + (255 - kPicture.blue()) * 100 / 255);
    QVERIFY2(near(veiled, expected, 10), qPrintable(describe(veiled) + " vs " + describe(expected)));
    // Still the picture's hue (blue over red), never near-black.
    QVERIFY(veiled.blue() > veiled.red() + 40);
    // The tool panel over the top of the picture.
    const QColor panel = meanColour(edit, onScreen(QRect(600 - 200, 48 + 50, 60, 10)));
    QVERIFY2(panel.red() < 60 && panel.blue() < 80, qPrintable(describe(panel)));
    m_overlay->toNormalMode();
    settle(200);
}

void TestKeyOverlayX11::inputOnTheOverlay()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    settle(200);
    m_rig->touches();
    m_window->forwarded.clear();

    // A click on the cap: the phone gets its touch where the cap is.
    VFrameLayout* s = m_overlay->frameLayout();
    KeyFrame* cap = s->keyFrames().first();
    const QPoint capAt = cap->getAnchor();
    QCOMPARE(capAt, QPoint(300, 270));
    m_x->moveTo(s->mapToGlobal(capAt));
    m_x->click(1);
    settle(150);
    QCOMPARE(m_rig->touches(), (QStringList{"down mouse 600,540", "up mouse 600,540"}));
    // The cap's key plays its tap at the same place.
    m_x->tap("f");
    settle(150);
    QCOMPARE(m_rig->touches(), (QStringList{"down 0 600,540", "up 0 600,540"}));

    // Elsewhere: the video window gets the same events, in its own
    // coordinates (the overlay covers it exactly).
    m_window->forwarded.clear();
    const QPoint local(700, 333);
    m_x->moveTo(m_window->mapToGlobal(local));
    m_x->click(3);
    settle(150);
    bool pressed = false;
    for (const Forwarded& f : m_window->forwarded) {
        if (f.type == QEvent::MouseButtonPress) {
            QCOMPARE(f.pos, local);
            QCOMPARE(f.button, Qt::RightButton);
            pressed = true;
        }
    }
    QVERIFY(pressed);
    QCOMPARE(m_rig->touches(), (QStringList{QString("down mouse %1,%2").arg((local.x() - 20) * 2).arg((local.y() - 20) * 2),
                                            QString("up mouse %1,%2").arg((local.x() - 20) * 2).arg((local.y() - 20) * 2)}));
    // Outside the picture (the window's margin): the window gets it, the
    // phone does not.
    m_window->forwarded.clear();
    m_x->moveTo(m_window->mapToGlobal(QPoint(5, 5)));
    m_x->click(1);
    settle(150);
    QVERIFY(!m_window->forwarded.isEmpty());
    QCOMPARE(m_window->forwarded.first().pos, QPoint(5, 5));
    QVERIFY(m_rig->touches().isEmpty());
    // The mouse wheel reaches the video window at its place (a key map in
    // force then keeps it from the phone, as the game converter does).
    m_window->forwarded.clear();
    m_x->moveTo(m_window->mapToGlobal(QPoint(620, 320)));
    m_x->click(4);
    settle(150);
    bool wheeled = false;
    for (const Forwarded& f : m_window->forwarded) {
        if (f.type == QEvent::Wheel) {
            QCOMPARE(f.pos, QPoint(620, 320));
            wheeled = true;
        }
    }
    QVERIFY(wheeled);
    QVERIFY(m_rig->take().isEmpty());
}

QTEST_MAIN(TestKeyOverlayX11)
#include "tst_keyoverlay_x11.moc"
