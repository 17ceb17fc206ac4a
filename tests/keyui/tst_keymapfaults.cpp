// The editor's fault cases, with the nested event loops of real questions:
// the session resets the map, the lock screen hides the editor or another
// map replaces it while one of the editor's questions is open; the session
// ends under an open notice; the phone resets the map mid-drag; a save that
// fails; a resize with unsaved edits; Delete from the panel's own click.
// Built once more with AddressSanitizer and UndefinedBehaviorSanitizer
// (tst_keymapfaults_asan): none of it may touch freed memory.
#include "Controller.h"
#include "Device.h"
#include "FakePhone.h"
#include "SimSession.h"
#include "TestSupport.h"
#include "VideoWindow.h"
#include "DeviceInputConvertGame.h"
#include "DeviceInputConvertNormal.h"
#include "GamekeyContainerWidget.h"
#include "KeyCheckbox.h"
#include "KeyFrame.h"
#include "KeyMap.h"
#include "KeyMapDeviceLink.h"
#include "KeyMapFile.h"
#include "KeyMapTool.h"
#include "KeyMappingSetup.h"
#include "KeyUiTestSupport.h"
#include "KeybroadManage.h"
#include "SettingConfig.h"
#include "SteerWheel.h"
#include "VFrameLayout.h"
#include "VPushButton.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace KeyUiTest;

namespace {
const QString kPkg = QStringLiteral("com.example.game");

QByteArray click(const char* key, double x, double y)
{
    return QString(R"({"key":"%1","pos":{"x":%2,"y":%3},"posArray":[{"x":%2,"y":%3}],"switchMap":false,"type":"KMT_CLICK"})")
        .arg(key).arg(x).arg(y).toUtf8();
}

QByteArray mapJson(const QByteArray& nodes)
{
    return "{\"switchKey\":\"Key_QuoteLeft\",\"keyMapNodes\":[" + nodes + "]}";
}

// The event loop a modal dialog would run, with `fault` happening in it.
std::function<void()> openWhile(std::function<void()> fault)
{
    return [fault] {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, fault);
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
        loop.exec();
    };
}

// A click as the window system delivers it (press and release through
// the application), at a widget's centre.
void clickOn(QWidget* w, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow* window = w->window()->windowHandle();
    const QPoint at = w->mapTo(w->window(), w->rect().center());
    QTest::mouseClick(window, button, Qt::NoModifier, at);
}

void keyTo(QWidget* w, int k)
{
    QWindow* window = w->window()->windowHandle();
    QTest::keyClick(window, static_cast<Qt::Key>(k));
}

QPointF filePos(const QString& name, const QString& key)
{
    QByteArray json;
    QString why;
    KeyMapFile::read(userFolder(kPkg) + name, &json, &why);
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value("keyMapNodes").toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value("key").toString() == key)
            return QPointF(o.value("pos").toObject().value("x").toDouble(), o.value("pos").toObject().value("y").toDouble());
    }
    return QPointF(-1, -1);
}
} // namespace

class TestKeyMapFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sessionResetsDuringTheKeyQuestion();
    void lockScreenDuringTheWheelQuestion();
    void anotherMapDuringTheCloseQuestion();
    void sessionEndsUnderTheNotice();
    void reloadDuringTheKeyQuestion();
    void phoneResetsMidDrag();
    void failedSave();
    void resizeWithUnsavedEdits();
    void deleteFromThePanel();
    void phoneMessageDuringTheKeyQuestion();

private:
    void openEditor(const QByteArray& json, const QString& name = QStringLiteral("K1"));
    VFrameLayout* surface() const { return m_overlay ? m_overlay->frameLayout() : nullptr; }
    KeyFrame* cap(int key) const;

    QObject m_session;
    std::unique_ptr<SessionRig> m_rig;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<KeybroadManage> m_store;
    std::unique_ptr<FakeVideoWindow> m_window;
    QPointer<GamekeyContainerWidget> m_overlay;
};

void TestKeyMapFaults::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    qputenv("QVX_KEYMAP_PATH", QByteArray("/nonexistent"));
    installKeyMapping();
    KeyMapDeviceLink link;
    link.object = [](Device* d) { return reinterpret_cast<QObject*>(d); };
    link.sendBuryPointText = [](Device*, const QString&) {};
    link.choiceStore = [this](Device*) -> KeyMapChoiceStore* { return m_store.get(); };
    link.resetKeyMap = [this](Device*) {
        if (m_rig)
            m_rig->controller()->resetKeyMap();
    };
    KeyMapDeviceLink::set(link);
}

void TestKeyMapFaults::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap").removeRecursively();
    SettingConfig::getInstance()->setMouseControlNeverAsk(true);
    m_prompts = std::make_unique<Prompts>();
    m_store = std::make_unique<KeybroadManage>();
    m_store->initThread();
    m_rig = std::make_unique<SessionRig>();
    QVERIFY(m_rig->start());
    // As in the program: the overlay lies inside the video window.
    m_window = std::make_unique<FakeVideoWindow>(false);
    m_window->resize(1200, 540);
    m_window->setController(m_rig->controller());
    m_overlay = new GamekeyContainerWidget(nullptr);
    m_overlay->setVideoForm(m_window.get());
    m_window->setOverlay(m_overlay);
    m_window->show();
    m_overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->setPicture(QRect(0, 0, 1200, 540), QSize(2400, 1080), Qt::darkBlue);
    m_rig->controller()->setKeyContainer(m_overlay);
}

void TestKeyMapFaults::cleanup()
{
    if (m_rig)
        m_rig->controller()->resetKeyMap();
    delete m_overlay.data();
    m_window.reset();
    m_rig.reset();
    m_store.reset();
    m_prompts.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestKeyMapFaults::openEditor(const QByteArray& json, const QString& name)
{
    QVERIFY(writeMap(kPkg, name, json));
    m_rig->controller()->loadKeyMap(kPkg, name, nullptr, true, reinterpret_cast<Device*>(&m_session), false, false);
    QVERIFY(surface());
    QVERIFY(surface()->isEditMode());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

KeyFrame* TestKeyMapFaults::cap(int key) const
{
    if (!surface())
        return nullptr;
    for (KeyFrame* f : surface()->keyFrames())
        if (f->getKey() == key)
            return f;
    return nullptr;
}

void TestKeyMapFaults::sessionResetsDuringTheKeyQuestion()
{
    openEditor(mapJson(click("Key_F", 0.2, 0.2)));
    clickOn(surface()->keyMapTool()->addButton());
    QPointer<KeyFrame> added = surface()->keyFrames().last();
    QPointer<VFrameLayout> editor = surface();
    QPointer<DeivceInputConvertBase> game = m_rig->controller()->getConverter();
    bool goneWhileOpen = false;
    // F again: "Do you want to add the same key?"; meanwhile the phone
    // reports another game and the session goes back to plain input.
    m_prompts->whileOpen = openWhile([&] { m_rig->controller()->resetKeyMap(); });
    m_prompts->answer = 1;
    QTimer::singleShot(0, [&] {});
    keyTo(added, Qt::Key_F);
    goneWhileOpen = !added && !editor && !game;
    QCOMPARE(m_prompts->asked, QStringList{"0:Do you want to add the same key?"});
    QVERIFY(goneWhileOpen);
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(m_rig->controller()->getConverter()));
    QVERIFY(!qobject_cast<DeviceInputConvertGame*>(m_rig->controller()->getConverter()));
    // The overlay goes on handing input to the session.
    m_window->forwarded.clear();
    keyTo(m_overlay, Qt::Key_F);
    QCOMPARE(m_window->forwarded.size(), 2);
}

void TestKeyMapFaults::lockScreenDuringTheWheelQuestion()
{
    openEditor(mapJson(click("Key_A", 0.2, 0.2)));
    QPointer<VFrameLayout> editor = surface();
    QPointer<KeyMapTool> panel = surface()->keyMapTool();
    QPointer<KeyCheckbox> box = panel->steerWheelBox();
    // "WASD move" over a bound A asks; meanwhile the phone locks its screen,
    // which takes the editor (its panel and this toggle with it) down.
    m_prompts->whileOpen = openWhile([&] { m_rig->controller()->hideKeyWidget(true); });
    clickOn(box);
    QCOMPARE(m_prompts->asked.size(), 1);
    QVERIFY(!editor && !panel && !box);
    // The map itself is still in force, and comes back when unlocked.
    auto* game = qobject_cast<DeviceInputConvertGame*>(m_rig->controller()->getConverter());
    QVERIFY(game);
    QVERIFY(!game->keyMap()->hasSteerWheel());
    QCOMPARE(game->keyMap()->getKeyMapNodeByKey(Qt::Key_A)->type, KeyMap::KMT_CLICK);
    m_rig->controller()->hideKeyWidget(false);
    QVERIFY(surface());
    QVERIFY(cap(Qt::Key_A));
}

void TestKeyMapFaults::anotherMapDuringTheCloseQuestion()
{
    QVERIFY(writeMap(kPkg, "K2", mapJson(click("Key_G", 0.6, 0.6))));
    openEditor(mapJson(click("Key_F", 0.2, 0.2)));
    const QByteArray before = QFile(userFolder(kPkg) + "K1").exists() ? QByteArray("ok") : QByteArray();
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 400));
    QPointer<KeyMapTool> panel = surface()->keyMapTool();
    QPointer<VFrameLayout> editor = surface();
    // "Do you want to save the changes"; meanwhile the user's other map is
    // loaded (the list popup) and replaces the editor.
    m_prompts->whileOpen = openWhile([&] {
        m_rig->controller()->loadKeyMap(kPkg, "K2", nullptr, false, reinterpret_cast<Device*>(&m_session), false,
                                        false);
    });
    m_prompts->answer = 1; // "save": must not reach the replaced editor
    clickOn(panel->closeButton());
    QCOMPARE(m_prompts->asked, QStringList{"0:Do you want to save the changes"});
    QVERIFY(!panel && !editor);
    QVERIFY(surface());
    QVERIFY(!surface()->isEditMode());
    QVERIFY(cap(Qt::Key_G));
    QVERIFY(!cap(Qt::Key_F));
    QVERIFY(!before.isEmpty());
    // Nothing of the old editor was saved into either file.
    QCOMPARE(filePos("K1", "Key_unknown"), QPointF(-1, -1));
    QCOMPARE(filePos("K2", "Key_G"), QPointF(0.6, 0.6));
}

void TestKeyMapFaults::sessionEndsUnderTheNotice()
{
    openEditor(mapJson(""));
    clickOn(surface()->keyMapTool()->addButton());
    QPointer<KeyFrame> added = surface()->keyFrames().last();
    // A key outside the table: the notice; meanwhile the session ends and
    // deletes its overlay at once.
    m_prompts->whileOpen = openWhile([&] {
        m_rig->controller()->resetKeyMap();
        delete m_overlay.data();
    });
    keyTo(added, Qt::Key_Slash);
    QVERIFY(!added);
    QVERIFY(!m_overlay);
    // The video window stays and takes the rest of the input itself.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
}

void TestKeyMapFaults::reloadDuringTheKeyQuestion()
{
    openEditor(mapJson(click("Key_F", 0.2, 0.2)));
    clickOn(surface()->keyMapTool()->addButton());
    QPointer<KeyFrame> added = surface()->keyFrames().last();
    QPointer<VFrameLayout> editor = surface();
    // The surface is resized and then Reset while the question is open: the
    // resize keeps the cap, the Reset takes it (later, not under its feet).
    m_prompts->whileOpen = openWhile([&] {
        m_overlay->setGeometryRect(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()), QRect(0, 0, 600, 270));
        QVERIFY(added);
        QCOMPARE(added->getAnchor(), QPoint(300, 135));
        clickOn(editor->keyMapTool()->resetButton());
    });
    keyTo(added, Qt::Key_F);
    QVERIFY(!added);
    QVERIFY(editor);
    QCOMPARE(editor->keyFrames().size(), 1);
    auto* game = qobject_cast<DeviceInputConvertGame*>(m_rig->controller()->getConverter());
    QCOMPARE(game->keyMap()->getKeyMapNodeByKey(Qt::Key_F)->keyNode.posCount, 1);
}

void TestKeyMapFaults::phoneResetsMidDrag()
{
    openEditor(mapJson(click("Key_F", 0.2, 0.2)));
    QWindow* window = m_window->windowHandle();
    const QPoint at = cap(Qt::Key_F)->getAnchor();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(window, at + QPoint(40, 0));
    m_rig->controller()->resetKeyMap();
    // The rest of the drag lands on the overlay, which hands it on.
    QTest::mouseMove(window, at + QPoint(80, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at + QPoint(80, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!surface());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(filePos("K1", "Key_F"), QPointF(0.2, 0.2));
}

void TestKeyMapFaults::failedSave()
{
    openEditor(mapJson(click("Key_F", 0.2, 0.2)));
    QWindow* window = m_window->windowHandle();
    const QPoint at = cap(Qt::Key_F)->getAnchor();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(window, at + QPoint(120, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at + QPoint(120, 0));
    const QString path = userFolder(kPkg) + "K1";
    QVERIFY(QFile::remove(path) && QDir().mkpath(path));
    clickOn(surface()->keyMapTool()->saveButton());
    QCOMPARE(m_prompts->notices, QStringList{"The key map could not be saved."});
    QVERIFY(surface()->isEditMode());
    QCOMPARE(cap(Qt::Key_F)->getState(), BaseKeyFrame::KFS_MOVED);
    QVERIFY(QDir(path).removeRecursively());
    clickOn(surface()->keyMapTool()->saveButton());
    QVERIFY(!surface()->isEditMode());
    QCOMPARE(filePos("K1", "Key_F"), QPointF(0.3, 0.2));
}

void TestKeyMapFaults::resizeWithUnsavedEdits()
{
    openEditor(mapJson(click("Key_F", 0.2, 0.2) + "," + click("Key_G", 0.5, 0.5)));
    QWindow* window = m_window->windowHandle();
    const QPoint at = cap(Qt::Key_F)->getAnchor();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(window, at + QPoint(240, 108));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at + QPoint(240, 108));
    clickOn(surface()->keyMapTool()->steerWheelBox());
    // Turned, full screen, back: the picture changes size three times.
    for (const QSize size : {QSize(540, 1200), QSize(1920, 864), QSize(1200, 540)})
        m_overlay->setGeometryRect(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()), QRect(QPoint(0, 0), size));
    QCOMPARE(cap(Qt::Key_F)->getState(), BaseKeyFrame::KFS_MOVED);
    QVERIFY(qAbs(cap(Qt::Key_F)->getAnchor().x() - 480) <= 1 && qAbs(cap(Qt::Key_F)->getAnchor().y() - 216) <= 1);
    QCOMPARE(surface()->steerWheels().size(), 1);
    clickOn(surface()->keyMapTool()->saveButton());
    const QPointF f = filePos("K1", "Key_F");
    QVERIFY(qAbs(f.x() - 0.4) < 0.002 && qAbs(f.y() - 0.4) < 0.002);
    QCOMPARE(filePos("K1", "Key_G"), QPointF(0.5, 0.5));
}

void TestKeyMapFaults::deleteFromThePanel()
{
    openEditor(mapJson(click("Key_F", 0.2, 0.2)));
    m_store->setSelectedName(kPkg, "K1");
    QPointer<VFrameLayout> editor = surface();
    QPointer<KeyMapTool> panel = surface()->keyMapTool();
    QPointer<DeivceInputConvertBase> game = m_rig->controller()->getConverter();
    clickOn(panel->deleteButton());
    QVERIFY(!QFileInfo::exists(userFolder(kPkg) + "K1"));
    QVERIFY(!m_store->contains(kPkg));
    QTRY_VERIFY(!game && !editor && !panel);
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(m_rig->controller()->getConverter()));
}

void TestKeyMapFaults::phoneMessageDuringTheKeyQuestion()
{
    // A whole session this time: the phone (the simulator, wireless road)
    // reports another game while the editor's question is open, and the
    // session itself goes back to plain input.
    VideoWindow::setFactory([](QWidget* parent) -> VideoWindow* {
        auto* w = new FakeVideoWindow(false, parent);
        w->setWindowFlags(Qt::Window);
        w->resize(1200, 540);
        return w;
    });
    KeybroadManage store;
    const quint16 port = TestSupport::freeLocalPort();
    FakePhoneConfig c = SimSession::wirelessPhone(port);
    c.sendVideo = false;
    FakePhone phone(c);
    QVERIFY(phone.start());
    QWidget frame;
    auto device = std::make_unique<Device>(SimSession::wirelessParams(port), &frame);
    device->setKeybroadManage(&store);
    QVERIFY(SimSession::dialWhenListening(device.get(), &phone));
    QVERIFY(phone.waitForSession());
    QTRY_VERIFY(device->getController() && device->getController()->getControlSocket());
    auto* window = qobject_cast<FakeVideoWindow*>(device->getVideoForm());
    QVERIFY(window);
    window->show();
    window->setPicture(QRect(0, 0, 1200, 540), QSize(2400, 1080), Qt::darkBlue);
    auto* keys = qobject_cast<GamekeyContainerWidget*>(device->getKeyContainer());
    QVERIFY(keys);
    window->setOverlay(keys);
    phone.sendPackage(kPkg, "main", true, false);
    QTRY_COMPARE(device->getPackageInfo().packageName, kPkg);
    QVERIFY(writeMap(kPkg, "K1", mapJson(click("Key_F", 0.2, 0.2))));
    device->loadKeyMap(kPkg, "K1", true, device.get(), false, false);
    QPointer<VFrameLayout> editor = keys->frameLayout();
    QVERIFY(editor && editor->isEditMode());
    clickOn(editor->keyMapTool()->addButton());
    QPointer<KeyFrame> added = editor->keyFrames().last();
    QPointer<DeivceInputConvertBase> game = device->getController()->getConverter();
    QVERIFY(qobject_cast<DeviceInputConvertGame*>(game));
    m_prompts->whileOpen = [&] {
        phone.sendPackage("com.example.other", "main", true, false);
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!game && !editor)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
    };
    keyTo(added, Qt::Key_F);
    QCOMPARE(m_prompts->asked, QStringList{"0:Do you want to add the same key?"});
    QVERIFY(!game && !editor && !added);
    QCOMPARE(device->getPackageInfo().packageName, QString("com.example.other"));
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(device->getController()->getConverter()));
    QCOMPARE(filePos("K1", "Key_F"), QPointF(0.2, 0.2));
    device.reset();
    VideoWindow::setFactory(nullptr);
}

QTEST_MAIN(TestKeyMapFaults)
#include "tst_keymapfaults.moc"
