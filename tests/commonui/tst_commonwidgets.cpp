// The message dialog and the small shared widgets: buttons shown per type,
// exec() results, growth with long messages, centring, the slider's drag
// and limits, the scale step, tool-tip placement and the spinner's signal.
#include "VAlarmDialog.h"
#include "VCToolTip.h"
#include "VCloseButton.h"
#include "VCycleProgress.h"
#include "VPushButton.h"
#include "VScaleButton.h"
#include "VSliderBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QPainter>
#include <QtTest>

// Checks the shared dialog, slider, scale button, tool tip, spinner and picture buttons through
// their public calls, child object names and synthetic input events. Qt Test calls the private
// slots by itself; a slot ending in _data fills a table first, and its partner then runs once per
// row, fetching values by column name. Widgets are built inside each test function, so no state
// passes between tests or rows and their order does not matter. Expected positions and sizes are
// fixed pixel numbers, so a layout change in a widget has to be matched here.
class TestCommonWidgets : public QObject
{
    Q_OBJECT
private slots:
    void dialogButtons_data();
    void dialogButtons();
    void dialogResult_data();
    void dialogResult();
    void dialogGrowsWithMessage();
    void dialogMoveCenter();
    void dialogNoticeAgain();
    void sliderSetProgress_data();
    void sliderSetProgress();
    void sliderDrag_data();
    void sliderDrag();
    void scaleStep_data();
    void scaleStep();
    void scaleButtonDrag();
    void toolTipPosition_data();
    void toolTipPosition();
    void toolTipDelay();
    void spinnerSignal();
    void imageButtons();
};

void TestCommonWidgets::dialogButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("type 1") << 1 << false;
    QTest::newRow("type 0") << 0 << true;
    QTest::newRow("type 2") << 2 << true;
}

// Children are looked up by object name, so renaming one in the dialog makes findChild return null
// and the test crash rather than fail. The dialog must be shown before the checks, because
// isVisible() is false for any child of a hidden parent, whichever type was asked for.
void TestCommonWidgets::dialogButtons()
{
    QFETCH(int, type);
    QFETCH(bool, cancelShown);
    VAlarmDialog dialog(type, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.findChild<QPushButton*>("cancelBn")->isVisible(), cancelShown);
    QVERIFY(dialog.findChild<QPushButton*>("confirmBn")->isVisible());
    QVERIFY(!dialog.findChild<QCheckBox*>("noticeAgain")->isVisible());
    QVERIFY(!dialog.isNoticeAgainChecked());
    // Qt itself marks a parentless widget as a window; nothing else is set.
    QCOMPARE(dialog.windowFlags() & ~Qt::WindowFlags(Qt::Window),
             Qt::WindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.size(), QSize(358, 186));
    QCOMPARE(dialog.objectName(), QString("VAlarmDialog"));
}

void TestCommonWidgets::dialogResult_data()
{
    QTest::addColumn<int>("type");
    // Holds either the object name of the button to click or the word "escape", which
    // dialogResult() turns into a key press instead.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("confirm") << 0 << "confirmBn" << 1;
    QTest::newRow("cancel") << 0 << "cancelBn" << 0;
    QTest::newRow("escape") << 0 << "escape" << 0;
    QTest::newRow("one button confirm") << 1 << "confirmBn" << 1;
    // With a single button there is no visible cancel, yet Escape must still end the dialog with
    // 0, the same result as cancelling.
    QTest::newRow("one button escape") << 1 << "escape" << 0;
}

void TestCommonWidgets::dialogResult()
{
    QFETCH(int, type);
    QFETCH(QString, action);
    QFETCH(int, result);
    VAlarmDialog dialog(type, nullptr);
    dialog.setMessage("Connection timeout, try again?");
    // The input is scheduled before exec() because exec() blocks in its own event loop until the
    // dialog closes; the timer fires inside that loop. Capturing by reference works since the
    // locals outlive exec(), and passing the dialog as context drops the timer if the dialog is
    // destroyed first.
    QTimer::singleShot(100, &dialog, [&] {
        if (action == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton*>(action), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), result);
}

// Growth is measured against a label height of 51, the height at which the dialog keeps its 358 x
// 186 size. If a long text made the label 91 high, d would be 40: the dialog becomes 226 high, the
// button row moves to 160 and the checkbox to 140.
void TestCommonWidgets::dialogGrowsWithMessage()
{
    VAlarmDialog dialog(0, nullptr);
    auto* label = dialog.findChild<QLabel*>("message");
    auto* buttons = dialog.findChild<QFrame*>("buttonLayout");
    auto* notice = dialog.findChild<QCheckBox*>("noticeAgain");
    dialog.setMessage("Short");
    QCOMPARE(dialog.size(), QSize(358, 186));
    QCOMPARE(buttons->y(), 120);

    const QString longText = QString("A long message that needs several lines in the dialog. ").repeated(4);
    dialog.setMessage(longText);
    const int d = label->height() - 51;
    QVERIFY(d > 0);
    QCOMPARE(dialog.size(), QSize(358, 186 + d));
    QCOMPARE(buttons->y(), 120 + d);
    QCOMPARE(notice->y(), 100 + d);
    // A second long message adds its own growth; nothing shrinks back.
    dialog.setMessage(longText);
    // The extra height is again taken from 51, not from the previous label height, so growth adds
    // up. With 40 extra pixels both times, the height goes from 186 to 226 and then 266.
    const int d2 = label->height() - 51;
    QCOMPARE(dialog.height(), 186 + d + d2);
    QCOMPARE(buttons->y(), 120 + d + d2);
    dialog.setMessage("Short");
    QCOMPARE(dialog.height(), 186 + d + d2);
}

void TestCommonWidgets::dialogMoveCenter()
{
    VAlarmDialog dialog(1, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    dialog.moveCenter();
    // QRect::center() works on inclusive edges and rounds down, so both centres must be computed
    // the same way to match to the pixel. On a 1920 x 1080 area they are (959, 539) and (178, 92),
    // which gives (781, 447). The dialog is never shown, so no window manager can shift it.
    QCOMPARE(dialog.pos(), area.center() - QRect(0, 0, 358, 186).center());
    if (area == QRect(0, 0, 1920, 1080))
        QCOMPARE(dialog.pos(), QPoint(781, 447));
}

void TestCommonWidgets::dialogNoticeAgain()
{
    VAlarmDialog dialog(0, nullptr);
    dialog.setNoticeAgainVisible(true);
    dialog.setNoticeAgainText("Do not prompt again");
    dialog.setCancelText("No");
    dialog.setConfirmText("Yes");
    QCOMPARE(dialog.findChild<QPushButton*>("cancelBn")->text(), QString("No"));
    QCOMPARE(dialog.findChild<QPushButton*>("confirmBn")->text(), QString("Yes"));
    QTimer::singleShot(100, &dialog, [&] {
        // The checkbox has to be clicked first, since the confirm click ends exec(). An explicit
        // point near the left edge is used because the default is the widget's centre, which can
        // lie beyond the clickable box and text.
        QTest::mouseClick(dialog.findChild<QCheckBox*>("noticeAgain"), Qt::LeftButton, {}, QPoint(5, 8));
        QTest::mouseClick(dialog.findChild<QPushButton*>("confirmBn"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), 1);
    // The choice is read after the dialog has closed, so closing must not reset it.
    QVERIFY(dialog.isNoticeAgainChecked());
    dialog.setNoticeAgainChecked(false);
    QVERIFY(!dialog.isNoticeAgainChecked());
}

void TestCommonWidgets::sliderSetProgress_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("handleX");
    QTest::addColumn<int>("fillEnd");
    // Values above 100 are clamped, and the handle then stops at 264 in the 300 px wide slider.
    QTest::newRow("over") << 150 << 100 << 264 << 282;
    QTest::newRow("half") << 50 << 50 << 132 << 150;
    QTest::newRow("zero") << 0 << 0 << 0 << 18;
    // The handle position is the whole part of 264 * progress / 100: 33 gives 87.12, hence 87. In
    // each row the fill ends 18 px right of the handle position, here at 105.
    QTest::newRow("third") << 33 << 33 << 87 << 105;
}

void TestCommonWidgets::sliderSetProgress()
{
    QFETCH(int, value);
    QFETCH(int, progress);
    QFETCH(int, handleX);
    QFETCH(int, fillEnd);
    VSliderBar slider(nullptr);
    QCOMPARE(slider.size(), QSize(300, 30));
    QSignalSpy changed(&slider, &VSliderBar::progressChanged);
    slider.setProgress(value);
    QCOMPARE(slider.getProgress(), progress);
    QCOMPARE(slider.handleX(), handleX);
    QCOMPARE(slider.fillEnd(), fillEnd);
    // One call gives one signal, also when the value had to be clamped.
    QCOMPARE(changed.count(), 1);
}

void TestCommonWidgets::sliderDrag_data()
{
    QTest::addColumn<int>("start");
    // Distance of the press from the handle's left position, not from the slider's edge;
    // sliderDrag() adds it to handleX().
    QTest::addColumn<int>("pressOffset");
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("handleX");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("finished");
    QTest::newRow("past the right end") << 0 << 10 << 1000 << 264 << 100 << 1;
    QTest::newRow("past the left end") << 50 << 10 << -1000 << 0 << 0 << 1;
    QTest::newRow("to the middle") << 0 << 10 << 132 << 132 << 50 << 1;
    // A press and release without movement leaves the value alone and must not report a finished
    // change.
    QTest::newRow("no move") << 50 << 10 << 0 << 132 << 50 << 0;
    // These three rows pin the grab area: offsets 10 and 99 take hold of the handle, while 0 and
    // 100 do not. A drag of 66 px out of 264 is 25 percent.
    QTest::newRow("99 px in hits") << 0 << 99 << 66 << 66 << 25 << 1;
    QTest::newRow("100 px in misses") << 0 << 100 << 66 << 0 << 0 << 0;
    QTest::newRow("left edge misses") << 0 << 0 << 66 << 0 << 0 << 0;
}

void TestCommonWidgets::sliderDrag()
{
    QFETCH(int, start);
    QFETCH(int, pressOffset);
    QFETCH(int, move);
    QFETCH(int, handleX);
    QFETCH(int, progress);
    QFETCH(int, finished);
    VSliderBar slider(nullptr);
    slider.setProgress(start);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy done(&slider, &VSliderBar::progressChangeFinished);
    const QPoint press(slider.handleX() + pressOffset, 15);
    // Events are built by hand so that the move carries the held left button in its button state.
    // sendEvent() delivers them synchronously, so the results can be checked right after the
    // release.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, slider.mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&slider, &e);
    };
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    if (move != 0)
        send(QEvent::MouseMove, press + QPoint(move, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, press + QPoint(move, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(slider.handleX(), handleX);
    QCOMPARE(slider.getProgress(), progress);
    QCOMPARE(done.count(), finished);
}

void TestCommonWidgets::scaleStep_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    // The column is float, so the row values need the f suffix; Qt Test rejects data whose type
    // differs from the column's.
    QTest::addColumn<float>("step");
    QTest::newRow("3,4") << 3 << 4 << 5.0f;
    QTest::newRow("-3,-4") << -3 << -4 << -5.0f;
    // The length of (3, -3) is about 4.24 and the expected step is -4: the fraction is dropped,
    // and a sum of dx and dy that is zero counts as negative. By contrast (3, 4) has length 5 and
    // a positive sum.
    QTest::newRow("3,-3") << 3 << -3 << -4.0f;
    QTest::newRow("0,0") << 0 << 0 << 0.0f;
    QTest::newRow("10,0") << 10 << 0 << 10.0f;
}

void TestCommonWidgets::scaleStep()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(float, step);
    QCOMPARE(VScaleButton::scaleStep(dx, dy), step);
}

void TestCommonWidgets::scaleButtonDrag()
{
    VScaleButton button(nullptr);
    button.resize(22, 22);
    QSignalSpy scale(&button, &VScaleButton::onScaleChange);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons bs) {
        // The local position stays at (5, 5) in every event, so only the global position can
        // produce a step. This mirrors a button that moves along with the window it resizes.
        QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), QPointF(global), b, bs, Qt::NoModifier);
        QApplication::sendEvent(&button, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(103, 104), Qt::NoButton, Qt::LeftButton);
    // Steps are relative to the previous move, not to the press: going back from (103, 104) to
    // (100, 100) is (-3, -4), hence -5. Measured from the press it would be 0.
    send(QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, Qt::NoButton);
    // After the release, movement must no longer scale, so the count stays at 2.
    send(QEvent::MouseMove, QPoint(200, 200), Qt::NoButton, Qt::NoButton);
    QCOMPARE(scale.count(), 2);
    QCOMPARE(scale.at(0).at(0).toFloat(), 5.0f);
    QCOMPARE(scale.at(1).at(0).toFloat(), -5.0f);
    // Press and release both fall inside the button, which makes a plain QPushButton emit clicked;
    // here a drag must not count as a click.
    QCOMPARE(clicked.count(), 0);
}

void TestCommonWidgets::toolTipPosition_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("expected");
    const QSize screen(1920, 1080);
    // With room to spare the tip sits 10 px right of and 5 px below the given point.
    QTest::newRow("free space") << QPoint(100, 100) << QPoint(110, 105);
    QTest::newRow("right edge") << QPoint(1870, 500) << QPoint(1810, 505);
    // The 30 px high tip would reach 1065 + 30 = 1095, past 1080, so y becomes 1080 - 30 - 5 =
    // 1045 while x keeps its normal offset.
    QTest::newRow("bottom edge") << QPoint(100, 1060) << QPoint(110, 1045);
    QTest::newRow("just fits") << QPoint(1809, 500) << QPoint(1819, 505);
    // Reaching the edge exactly already counts as not fitting: 1810 + 10 + 100 = 1920, so x falls
    // back to 1920 - 100 - 10 = 1810. One pixel less ends at 1919 and keeps the normal offset.
    QTest::newRow("touches edge") << QPoint(1810, 500) << QPoint(1810, 505);
}

void TestCommonWidgets::toolTipPosition()
{
    QFETCH(QPoint, at);
    QFETCH(QPoint, expected);
    QCOMPARE(VCToolTip::tipPosition(at.x(), at.y(), QSize(100, 30), QSize(1920, 1080)), expected);
}

void TestCommonWidgets::toolTipDelay()
{
    VCToolTip tip(nullptr);
    QCOMPARE(tip.objectName(), QString("CToolTip"));
    QCOMPARE(tip.size(), QSize(80, 30));
    tip.showTip("Settings", 100, 100);
    // The position is set at once, while the tip itself stays hidden and pending until its delay
    // has passed.
    QCOMPARE(tip.pos(), QPoint(110, 105));
    QVERIFY(tip.isPending());
    QVERIFY(tip.isHidden());
    QTRY_VERIFY(tip.isVisible());
    QVERIFY(!tip.isPending());
    tip.hideTip();
    QVERIFY(tip.isHidden());
    tip.showTip("Settings", 100, 100);
    // Hiding during the delay must cancel the pending display, otherwise the tip would pop up
    // after its owner asked for it to go.
    tip.hideTip();
    QVERIFY(!tip.isPending());
}

void TestCommonWidgets::spinnerSignal()
{
    VCycleProgress spinner(nullptr);
    double firstAngle = 0.0;
    int emitted = 0;
    connect(&spinner, &VCycleProgress::runMinLoopsEnough, [&] {
        // Only the first emission records the angle; the direct connection runs the lambda during
        // the emit, before another tick can change it.
        if (emitted++ == 0)
            firstAngle = spinner.angle();
    });
    spinner.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(emitted >= 3, 20000);
    spinner.stop();
    QVERIFY(!spinner.isRunning());
    // 216 ticks reach 1080 exactly, which is not yet more than three turns.
    QCOMPARE(firstAngle, 1085.0);
    // The angle is not wrapped at 360, and each later tick adds 5 and emits again: after three
    // emissions it is 1085 + 10 = 1095.
    QCOMPARE(spinner.angle(), 1085.0 + 5.0 * (emitted - 1));
}

void TestCommonWidgets::imageButtons()
{
    // Each button paints its own picture over what lies below it: what it
    // draws is the picture laid over a blank widget of the same kind. A wrong
    // path or an ignored style sheet draws nothing of it.
    VCloseButton cancel(nullptr, 1);
    VCloseButton close(nullptr, 0);
    VPushButton push(nullptr);
    const QPair<QWidget*, const char*> cases[] = {{&cancel, ":/image/window/cancel_bn_bg.png"},
                                                  {&close, ":/image/window/close_bn_bg.png"},
                                                  {&push, ":/image/window/keybroad_btn_bg.png"}};
    for (const auto& c : cases) {
        const QImage picture = QImage(c.second).convertToFormat(QImage::Format_ARGB32);
        // A missing resource gives a null, zero-sized image, and the pixel loops below would then
        // pass without comparing anything.
        QVERIFY2(!picture.isNull(), c.second);
        c.first->resize(picture.size());
        const QImage shown = c.first->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QWidget blank;
        // The blank widget must share the translucency setting, or its grabbed background would
        // differ from the button's wherever the picture is see-through.
        blank.setAttribute(Qt::WA_TranslucentBackground, c.first->testAttribute(Qt::WA_TranslucentBackground));
        blank.resize(picture.size());
        QImage expected = blank.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        {
            // The inner scope ends the painter before the image is read back.
            QPainter painter(&expected);
            painter.drawImage(0, 0, picture);
        }
        QCOMPARE(shown.size(), expected.size());
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QColor want = expected.pixelColor(x, y);
                const QColor got = shown.pixelColor(x, y);
                // A difference of up to 3 per channel is accepted, which leaves room for rounding
                // in alpha blending and format conversion.
                QVERIFY2(qAbs(got.red() - want.red()) <= 3 && qAbs(got.green() - want.green()) <= 3
                             && qAbs(got.blue() - want.blue()) <= 3 && qAbs(got.alpha() - want.alpha()) <= 3,
                         qPrintable(QString("%1 at %2,%3: %4 instead of %5")
                                        .arg(c.second).arg(x).arg(y).arg(got.name(QColor::HexArgb), want.name(QColor::HexArgb))));
            }
        }
    }
    QCOMPARE(QPixmap(":/image/window/loading.png").size(), QSize(32, 32));
    QCOMPARE(QPixmap(":/image/window/slider_icon.png").size(), QSize(27, 27));
    QCOMPARE(QImage(":/image/window/progress_1.png").size(), QSize(300, 5));
}

// Generates main() with an application object. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestCommonWidgets)
#include "tst_commonwidgets.moc"
