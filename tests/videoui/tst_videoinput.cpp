// Input on the shown video window, sent as real X events (XTest)
// under a window manager, and what the session receives: positions moved
// into the picture and held at its edges, no touch-up without its touch-down,
// double clicks, the middle button, the wheel, the Control shortcuts on the
// letter's release, the keys a video app keeps, text typed through the input
// method, files dropped on the window (also through a real X drag), and what
// the key-map overlay hands on.
#include "SettingConfig.h"
#include "TestSupport.h"
#include "VideoContainer.h"
#include "VideoRender.h"
#include "UserPrompt.h"
#include "VideoWindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QFocusEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

int countOf(const QList<InputRecord>& records, QEvent::Type type)
{
    int n = 0;
    for (const InputRecord& r : records)
        n += r.type == type ? 1 : 0;
    return n;
}

QList<InputRecord> withoutMoves(const QList<InputRecord>& records)
{
    QList<InputRecord> out;
    for (const InputRecord& r : records)
        if (r.type != QEvent::MouseMove)
            out << r;
    return out;
}

} // namespace

class TestVideoInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void mouseMappedIntoThePicture();
    void releaseHeldAtTheEdges();
    void noReleaseWithoutItsPress();
    void mappingFollowsThePicture();
    void doubleClicks();
    void middleButton();
    void wheel();
    void shortcuts_data();
    void shortcuts();
    void blockedKeys();
    void typedText();
    void drops_data();
    void drops();
    void missingFileTellsAndGoesOn();
    void realDrop();
    void overlayForwarding();
    void withoutSessionNothingGoes();

private:
    QPoint global(const QPoint& windowPos) const { return m_window->mapToGlobal(windowPos); }
    // Moves to a point inside the picture and waits until that move has
    // arrived: every X event sent before it has been handled by then.
    void flushInput();
    void activate();

    std::unique_ptr<FakeMainWindow> m_main;
    VideoSession m_session;
    VideoContainer* m_window = nullptr;
    std::unique_ptr<SessionRecorder> m_rec;
    XTestInput m_x;
    QTemporaryDir m_tmp;
};

void TestVideoInput::initTestCase()
{
    QVERIFY(m_x.isOpen());
    // The session's own notices (a push the absent bridge cannot make) are
    // answered at once; they are not what these tests look at.
    UserPrompt::setHandler([](int, const QString& text) {
        qInfo() << "session notice:" << text;
        return 1;
    });
    QVERIFY(m_tmp.isValid());
    VideoWindow::setFactory(&VideoContainer::create);
    m_main.reset(new FakeMainWindow(QPoint(300, 20), QSize(438, 800)));
    m_main->main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main->main));
    m_session = startSession(m_main->frame);
    m_window = m_session.window;
    QVERIFY(m_window);
    m_rec.reset(new SessionRecorder(m_session.device.get()));

    AVFramePtr frame = makeFrame(QSize(1080, 2340), 126, 128, 128);
    for (int i = 0; i < 3; ++i) {
        m_window->onFrame(frame.get());
        settle(40);
    }
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->renderSize(), QSize(424, 920));
    // Room beside the picture: windowed, the picture keeps its size at the
    // window's top-left corner when the window grows.
    m_window->resize(600, 960);
    QTRY_COMPARE(m_window->size(), QSize(600, 960));
    QCOMPARE(m_window->renderSize(), QSize(424, 920));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    activate();
}

void TestVideoInput::cleanupTestCase()
{
    m_rec.reset();
    m_session.device.reset();
    delete m_window;
    m_main.reset();
}

void TestVideoInput::activate()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestVideoInput::init()
{
    settle(50);
    m_rec->clear();
}

void TestVideoInput::cleanup()
{
    // No button or key may stay down for the next test.
    SettingConfig::getInstance()->currentPackage = QString();
    // Control+F really switches the window to full screen: back to the
    // window the other cases expect (after the switch gap of half a second).
    if (m_window->isFullScreen()) {
        QTest::qWait(600);
        emit m_session.device->switchFullScreen();
        QTRY_VERIFY(!m_window->isFullScreen());
        // The window manager sizes it once the window answered its sync
        // request, which software OpenGL on a busy machine can hold back,
        // and may give it the screen's size once more when its answer to
        // the way in comes late.
        QVERIFY(m_x.waitForSteadySizeOtherThan(m_window, QSize(1920, 1080), 1000, 20000));
        m_window->resize(600, 960);
        QTRY_COMPARE(m_window->size(), QSize(600, 960));
        QTRY_COMPARE(m_window->renderSize(), QSize(424, 920));
        QVERIFY(m_x.waitForServerGeometry(m_window));
        activate();
    }
}

void TestVideoInput::flushInput()
{
    const int before = m_rec->mouse.size();
    m_x.moveTo(global(QPoint(5, 5)));
    m_x.moveTo(global(QPoint(6, 6)));
    QTRY_VERIFY(m_rec->mouse.size() > before && m_rec->mouse.last().pos == QPointF(6, 6));
}

void TestVideoInput::mouseMappedIntoThePicture()
{
    m_x.moveTo(global(QPoint(100, 200)));
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseMove), 1);
    QCOMPARE(m_rec->mouse.last().pos, QPointF(100, 200));
    QCOMPARE(m_rec->mouse.last().buttons, Qt::NoButton);
    m_x.button(1, true);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonPress), 1);
    const InputRecord press = m_rec->mouse.last();
    QCOMPARE(press.pos, QPointF(100, 200));
    QCOMPARE(press.button, Qt::LeftButton);
    QCOMPARE(press.frameSize, QSize(424, 920));
    QCOMPARE(press.showSize, QSize(424, 920));
    m_x.moveTo(global(QPoint(423, 919)));
    QTRY_COMPARE(m_rec->mouse.last().pos, QPointF(423, 919));
    QCOMPARE(m_rec->mouse.last().buttons, Qt::LeftButton);
    m_x.button(1, false);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 1);
    QCOMPARE(m_rec->mouse.last().pos, QPointF(423, 919));
}

void TestVideoInput::releaseHeldAtTheEdges()
{
    // Pressed inside, moved out to the right of the picture: the moves out
    // there are dropped, the release is held at the edge (x = the width).
    m_x.moveTo(global(QPoint(100, 200)));
    m_x.button(1, true);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonPress), 1);
    const int before = m_rec->mouse.size();
    m_x.moveTo(global(QPoint(500, 300)));
    m_x.moveTo(global(QPoint(510, 310)));
    m_x.button(1, false);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 1);
    QCOMPARE(m_rec->mouse.size(), before + 1);
    QCOMPARE(m_rec->mouse.last().pos, QPointF(424, 310));

    // Released beyond the window itself, bottom right: both sides held.
    m_rec->clear();
    m_x.moveTo(global(QPoint(50, 60)));
    m_x.button(1, true);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonPress), 1);
    m_x.moveTo(global(QPoint(700, 1000)));
    m_x.button(1, false);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 1);
    QCOMPARE(m_rec->mouse.last().pos, QPointF(424, 920));

    // And above and left of the picture: at 0.
    m_rec->clear();
    m_x.moveTo(global(QPoint(30, 40)));
    m_x.button(1, true);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonPress), 1);
    m_x.moveTo(QPoint(10, 10));
    m_x.button(1, false);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 1);
    QCOMPARE(m_rec->mouse.last().pos, QPointF(0, 0));
}

void TestVideoInput::noReleaseWithoutItsPress()
{
    // A press beside the picture reaches nobody, and neither does its
    // release: the phone never sees a touch-up without its touch-down.
    m_x.moveTo(global(QPoint(500, 300)));
    m_x.click(1);
    m_x.moveTo(global(QPoint(550, 100)));
    m_x.button(3, true);
    m_x.moveTo(global(QPoint(200, 100)));
    m_x.button(3, false);
    flushInput();
    QCOMPARE(withoutMoves(m_rec->mouse).size(), 0);
}

void TestVideoInput::mappingFollowsThePicture()
{
    // Live-broadcast mode with a portrait video: the picture stands centred
    // in a wide window, and positions count from its own corner.
    SettingConfig::getInstance()->deviceSize = QSize(1080, 2340);
    m_window->switchAnchorWindow();
    QTRY_COMPARE(m_window->size(), QSize(1920, 886));
    QCOMPARE(m_window->renderWidget()->geometry(), QRect(756, 0, 408, 886));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    m_rec->clear();
    m_x.moveTo(global(QPoint(766, 20)));
    m_x.click(1);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 1);
    const QList<InputRecord> clicks = withoutMoves(m_rec->mouse);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks[0].pos, QPointF(10, 20));
    QCOMPARE(clicks[0].frameSize, QSize(408, 886));
    QCOMPARE(clicks[1].pos, QPointF(10, 20));
    // Left of the picture: nothing.
    m_x.moveTo(global(QPoint(300, 20)));
    m_x.click(1);
    m_x.moveTo(global(QPoint(800, 20)));
    QTRY_COMPARE(m_rec->mouse.last().pos, QPointF(44, 20));
    QCOMPARE(withoutMoves(m_rec->mouse).size(), 2);

    // The full-screen shortcut's way back from live-broadcast mode.
    m_window->onSwitchFullScreen();
    QTRY_COMPARE(m_window->size(), QSize(424, 920));
    QVERIFY(!SettingConfig::getInstance()->isAnchorMode);
    m_window->resize(600, 960);
    QTRY_COMPARE(m_window->size(), QSize(600, 960));
    QCOMPARE(m_window->renderWidget()->geometry(), QRect(0, 0, 424, 920));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    activate();
}

void TestVideoInput::doubleClicks()
{
    m_x.moveTo(global(QPoint(100, 200)));
    m_x.click(1);
    m_x.click(1);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 2);
    QList<InputRecord> clicks = withoutMoves(m_rec->mouse);
    QCOMPARE(clicks.size(), 4);
    QCOMPARE(clicks[2].type, QEvent::MouseButtonDblClick);
    QCOMPARE(clicks[2].pos, QPointF(100, 200));
    QCOMPARE(m_rec->backOrScreenOn, 0);
    QCOMPARE(m_rec->fullScreen, 0);
    QTest::qWait(QApplication::doubleClickInterval() + 50);

    // A right double click is back-or-screen-on, inside the picture (where
    // it also goes on as mouse input) and beside it.
    m_rec->clear();
    m_x.click(3);
    m_x.click(3);
    QTRY_COMPARE(m_rec->backOrScreenOn, 1);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 2);
    QCOMPARE(countOf(m_rec->mouse, QEvent::MouseButtonDblClick), 1);
    QTest::qWait(QApplication::doubleClickInterval() + 50);

    m_rec->clear();
    m_x.moveTo(global(QPoint(500, 300)));
    m_x.click(3);
    m_x.click(3);
    QTRY_COMPARE(m_rec->backOrScreenOn, 1);
    flushInput();
    QCOMPARE(withoutMoves(m_rec->mouse).size(), 0);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
}

void TestVideoInput::middleButton()
{
    SettingConfig* config = SettingConfig::getInstance();
    config->isMiddleButtonUsed = false;
    // Beside the picture: nothing reaches the phone, the flag is set all
    // the same.
    m_x.moveTo(global(QPoint(500, 300)));
    m_x.click(2);
    QTRY_VERIFY(config->isMiddleButtonUsed);
    flushInput();
    QCOMPARE(withoutMoves(m_rec->mouse).size(), 0);
    // Inside it the press is mouse input too.
    m_x.moveTo(global(QPoint(40, 50)));
    m_x.click(2);
    QTRY_COMPARE(countOf(m_rec->mouse, QEvent::MouseButtonRelease), 1);
    QCOMPARE(withoutMoves(m_rec->mouse).first().button, Qt::MiddleButton);
}

void TestVideoInput::wheel()
{
    m_x.moveTo(global(QPoint(50, 60)));
    m_x.click(4);
    QTRY_COMPARE(m_rec->wheel.size(), 1);
    QCOMPARE(m_rec->wheel[0].pos, QPointF(50, 60));
    QVERIFY(m_rec->wheel[0].angleDelta.y() > 0);
    QCOMPARE(m_rec->wheel[0].frameSize, QSize(424, 920));
    m_x.click(5);
    QTRY_COMPARE(m_rec->wheel.size(), 2);
    QVERIFY(m_rec->wheel[1].angleDelta.y() < 0);
    // Beside the picture: dropped.
    m_x.moveTo(global(QPoint(500, 60)));
    m_x.click(4);
    flushInput();
    m_x.click(5);
    QTRY_COMPARE(m_rec->wheel.size(), 3);
    QCOMPARE(m_rec->wheel[2].pos, QPointF(6, 6));
}

void TestVideoInput::shortcuts_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("controlFirst");
    QTest::addColumn<QString>("signal");
    QTest::newRow("Ctrl+F full screen") << "f" << true << "fullScreen";
    QTest::newRow("Ctrl+S app switch") << "s" << true << "appSwitch";
    QTest::newRow("Ctrl+H home") << "h" << true << "home";
    QTest::newRow("Ctrl+B back") << "b" << true << "back";
    QTest::newRow("Control released before F") << "f" << false << "fullScreen";
    QTest::newRow("Control released before B") << "b" << false << "back";
}

void TestVideoInput::shortcuts()
{
    QFETCH(QString, letter);
    QFETCH(bool, controlFirst);
    QFETCH(QString, signal);
    auto count = [&] {
        if (signal == "fullScreen")
            return m_rec->fullScreen;
        if (signal == "appSwitch")
            return m_rec->appSwitch;
        if (signal == "home")
            return m_rec->home;
        return m_rec->back;
    };
    const QByteArray key = letter.toLatin1();
    m_x.key("Control_L", true);
    m_x.key(key.constData(), true);
    QTRY_COMPARE(m_rec->keys.size(), 2);
    QCOMPARE(count(), 0);
    if (controlFirst) {
        m_x.key(key.constData(), false);
        QTRY_COMPARE(m_rec->keys.size(), 3);
        // Fired on the letter's release, while Control is held.
        QCOMPARE(count(), 1);
        m_x.key("Control_L", false);
    } else {
        m_x.key("Control_L", false);
        m_x.key(key.constData(), false);
    }
    QTRY_COMPARE(m_rec->keys.size(), 4);
    QCOMPARE(count(), controlFirst ? 1 : 0);
    QCOMPARE(m_rec->fullScreen + m_rec->appSwitch + m_rec->home + m_rec->back, controlFirst ? 1 : 0);
    // Every press and release still goes to the phone.
    QCOMPARE(m_rec->keys[0].key, int(Qt::Key_Control));
    QCOMPARE(m_rec->keys[0].type, QEvent::KeyPress);
    QCOMPARE(m_rec->keys[0].frameSize, QSize(424, 920));
}

void TestVideoInput::blockedKeys()
{
    SettingConfig::getInstance()->currentPackage = QStringLiteral("com.tencent.qqlive");
    m_x.key("Control_L", true);
    m_x.tap("Return");
    m_x.tap("KP_Enter");
    m_x.tap("space");
    m_x.tap("a");
    m_x.key("Control_L", false);
    QTRY_COMPARE(m_rec->keys.size(), 4);
    QCOMPARE(m_rec->keys[1].key, int(Qt::Key_A));
    QCOMPARE(m_rec->keys[1].type, QEvent::KeyPress);
    QCOMPARE(m_rec->keys[2].key, int(Qt::Key_A));
    QCOMPARE(m_rec->keys[2].type, QEvent::KeyRelease);
    // Out of that app they are ordinary keys.
    SettingConfig::getInstance()->currentPackage = QStringLiteral("com.example.notes");
    m_x.tap("Return");
    QTRY_COMPARE(m_rec->keys.size(), 6);
    QCOMPARE(m_rec->keys[4].key, int(Qt::Key_Return));
}

void TestVideoInput::typedText()
{
    // A compose sequence: the input method turns dead acute and e into one
    // committed "é", which goes to the phone as text.
    QVERIFY(m_x.bindKeysym("dead_acute"));
    settle(300);
    m_x.tap("dead_acute");
    m_x.tap("e");
    QTRY_COMPARE(m_rec->texts, QStringList{QString::fromUtf8("\xc3\xa9")});
}

void TestVideoInput::drops_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("devicePath");
    QTest::newRow("apk is installed") << "x.apk" << false << true << QString();
    QTest::newRow("APK in capitals is pushed") << "x.APK" << false << false << "/sdcard/x.APK";
    QTest::newRow("other file is pushed") << "notes.txt" << false << false << "/sdcard/notes.txt";
    QTest::newRow("folder is pushed") << "d" << true << false << "/sdcard/d";
    QTest::newRow("folder named like an apk is pushed") << "f.apk" << true << false << "/sdcard/f.apk";
    QTest::newRow("name with blanks and a dash") << "-my file.txt" << false << false << "/sdcard/-my file.txt";
}

void TestVideoInput::drops()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, install);
    QFETCH(QString, devicePath);
    const QString path = m_tmp.filePath(name);
    if (folder)
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(TestSupport::writeFile(path, "x"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_window->forwardDropEvent(&drop);
    if (install) {
        QCOMPARE(m_rec->installs, QStringList{path});
        QVERIFY(m_rec->pushes.isEmpty());
    } else {
        QVERIFY(m_rec->installs.isEmpty());
        QCOMPARE(m_rec->pushes, (QList<QStringList>{{path, devicePath}}));
    }
}

void TestVideoInput::missingFileTellsAndGoesOn()
{
    const QString apk = m_tmp.filePath("next.apk");
    QVERIFY(TestSupport::writeFile(apk, "x"));
    QString title;
    QString text;
    QWidget* parent = nullptr;
    bool warning = false;
    // The notice is modal: answer it as a user would, once it is up.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        warning = box->icon() == QMessageBox::Warning;
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_tmp.filePath("gone.txt")), QUrl::fromLocalFile(apk)});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_window->forwardDropEvent(&drop);
    QCOMPARE(title, QString("QVX"));
    QCOMPARE(text, QString("file does not exist"));
    QVERIFY(warning);
    QCOMPARE(parent, static_cast<QWidget*>(m_window));
    QCOMPARE(m_rec->installs, QStringList{apk});
    QVERIFY(m_rec->pushes.isEmpty());
}

void TestVideoInput::realDrop()
{
    // A file dragged from another window and let go over the picture, all
    // through the X server's drag-and-drop protocol.
    const QString apk = m_tmp.filePath("dragged.apk");
    QVERIFY(TestSupport::writeFile(apk, "x"));
    QWidget source;
    source.setWindowTitle(QStringLiteral("drag source"));
    source.setGeometry(1400, 100, 200, 200);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    settle(100);
    m_x.moveTo(source.mapToGlobal(QPoint(100, 100)));
    m_x.button(1, true);
    settle(50);
    const QPoint target = global(QPoint(200, 300));
    QTimer::singleShot(200, [&] {
        // The drag runs its own loop; move and let go meanwhile.
        for (int i = 1; i <= 10; ++i) {
            const QPoint from = source.mapToGlobal(QPoint(100, 100));
            m_x.moveTo(from + (target - from) * i / 10);
            QTest::qWait(30);
        }
        QTest::qWait(200);
        m_x.button(1, false);
    });
    auto* drag = new QDrag(&source);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(apk)});
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    QTRY_COMPARE(m_rec->installs, QStringList{apk});
    QCOMPARE(action, Qt::CopyAction);
    activate();
}

void TestVideoInput::overlayForwarding()
{
    // The overlay hands on its own events: the video window sends the phone
    // a copy in picture coordinates and leaves the overlay's event alone.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 130), QPointF(120, 130),
                      QPointF(global(QPoint(120, 130))), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    m_window->forwardMousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(590, 950), QPointF(590, 950),
                        QPointF(global(QPoint(590, 950))), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    m_window->forwardMouseReleaseEvent(&release);
    QCOMPARE(m_rec->mouse.size(), 2);
    QCOMPARE(m_rec->mouse[0].pos, QPointF(120, 130));
    QCOMPARE(m_rec->mouse[1].pos, QPointF(424, 920));
    QCOMPARE(release.localPos(), QPointF(590, 950));
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    m_window->forwardFocusOutEvent(&out);
    QCOMPARE(m_rec->focusOuts, 1);
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("hello"));
    m_window->forwardInputMethodEvent(&typed);
    QCOMPARE(m_rec->texts, QStringList{"hello"});
}

void TestVideoInput::withoutSessionNothingGoes()
{
    // A session that ended leaves the window with nobody to talk to.
    VideoSession other = startSession(m_main->frame);
    QCOMPARE(other.window, m_window);
    SessionRecorder otherRec(other.device.get());
    other.device.reset();
    // An ending session hides its window; shown again, it has no session.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    SettingConfig::getInstance()->isMiddleButtonUsed = false;
    m_x.moveTo(global(QPoint(100, 200)));
    m_x.click(1);
    m_x.click(2);
    m_x.tap("a");
    settle(300);
    QVERIFY(otherRec.mouse.isEmpty() && otherRec.keys.isEmpty());
    QVERIFY(m_rec->mouse.isEmpty() && m_rec->keys.isEmpty());
    // The middle button still counts.
    QVERIFY(SettingConfig::getInstance()->isMiddleButtonUsed);
    m_window->setDevice(m_session.device.get());
}

QTEST_MAIN(TestVideoInput)
#include "tst_videoinput.moc"
