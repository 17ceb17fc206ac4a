// The key maps of a real session, under X with openbox: the phone (the
// simulator, on the wireless road of a free port) reports its screen size
// and the game in its foreground; the list popup lists the game's maps,
// ticking and unticking load and drop them and the choice lands in its
// file; after a restart of the session and the store the chosen map loads
// by itself when the phone reports that game; over the real video window
// the overlay plays a click on a cap and the cap's key, with the picture
// still showing under it; a game without maps gets "Keyboard1" in the
// editor; a phone message during an editor question and Delete go back to
// plain input.
#include "Controller.h"
#include "Device.h"
#include "DeviceInputConvertGame.h"
#include "DeviceInputConvertNormal.h"
#include "FakePhone.h"
#include "GamekeyContainerWidget.h"
#include "KeyFrame.h"
#include "KeyMap.h"
#include "KeyMapFile.h"
#include "KeyMapTool.h"
#include "KeyMappingSetup.h"
#include "KeyPopupWindow.h"
#include "KeyUiTestSupport.h"
#include "KeybroadCardWidget.h"
#include "KeybroadManage.h"
#include "PhoneMessage.h"
#include "SettingConfig.h"
#include "SimSession.h"
#include "TestSupport.h"
#include "VAlarmDialog.h"
#include "VFrameLayout.h"
#include "VPushButton.h"
#include "VideoContainer.h"
#include "VideoRender.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using KeyUiTest::settle;

namespace {
const QString kPkg = QStringLiteral("com.example.race");

QByteArray mapWith(const char* key, double x, double y, bool isDefault = false)
{
    return QString(R"({"switchKey":"Key_QuoteLeft","default":%4,"keyMapNodes":[{"key":"%1","pos":{"x":%2,"y":%3},"posArray":[{"x":%2,"y":%3}],"switchMap":false,"type":"KMT_CLICK"}]})")
        .arg(key).arg(x).arg(y).arg(isDefault ? "true" : "false").toUtf8();
}

QPoint centreOf(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

// The pc_keyboard_mapping values of the usage texts the phone got.
QList<int> mappingReports(const QList<ControlRecord>& records)
{
    QList<int> values;
    for (const ControlRecord& r : records) {
        if (r.type != ControlRecord::LongText)
            continue;
        const QJsonObject o = QJsonDocument::fromJson(r.text.toUtf8()).object();
        if (o.contains("gameCollectData"))
            values << o.value("gameCollectData").toObject().value("pc_keyboard_mapping").toInt(-1);
    }
    return values;
}
} // namespace

class TestKeyMapSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void popupListsTicksAndRemembers();
    void chosenMapLoadsAfterARestart();
    void editorFromThePopupAndNoMaps();

private:
    bool startSession();
    void endSession();
    void sendPackage(const QString& package);
    Controller* controller() const { return m_device ? m_device->getController() : nullptr; }
    DeviceInputConvertGame* game() const;
    GamekeyContainerWidget* overlay() const;
    QList<ControlRecord> newRecords();
    void clickOn(QWidget* w);
    void tick(QCheckBox* box);
    KeybroadCardWidget* row(KeyPopupWindow* popup, const QString& name) const;

    QTemporaryDir m_presets;
    QWidget m_main;
    QWidget* m_frame = nullptr;
    std::unique_ptr<XTestInput> m_x;
    std::unique_ptr<KeybroadManage> m_store;
    std::unique_ptr<FakePhone> m_phone;
    std::unique_ptr<Device> m_device;
    int m_seen = 0;
};

void TestKeyMapSession::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QVERIFY(m_presets.isValid());
    qputenv("QVX_KEYMAP_PATH", m_presets.path().toUtf8());
    installKeyMapping();
    VideoWindow::setFactory(&VideoContainer::create);
    SettingConfig* config = SettingConfig::getInstance();
    config->setMouseControlNeverAsk(true);
    config->setSingleWindow(false);
    m_x = std::make_unique<XTestInput>();
    QVERIFY(m_x->isOpen());
    // The main window as a session sees it: a top-level with its frame.
    m_main.setWindowFlags(Qt::FramelessWindowHint);
    m_main.setGeometry(1300, 120, 420, 300);
    m_frame = new QWidget(&m_main);
    m_frame->setGeometry(0, 0, 420, 300);
    m_main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main));

    // The game's maps: two presets and a user map, and a copy kept aside.
    const QString presets = m_presets.path() + "/1080_2340/" + kPkg + "/";
    QVERIFY(KeyMapFile::write(presets + "b", mapWith("Key_G", 0.5, 0.5, true)));
    QVERIFY(KeyMapFile::write(presets + "A", mapWith("Key_H", 0.3, 0.3, true)));
    QVERIFY(KeyUiTest::writeMap(kPkg, "c", mapWith("Key_J", 0.25, 0.6)));
    QVERIFY(KeyUiTest::writeMap(kPkg, "c.bak", mapWith("Key_K", 0.7, 0.7)));
    m_store = std::make_unique<KeybroadManage>();
}

void TestKeyMapSession::cleanupTestCase()
{
    endSession();
    m_store.reset();
}

bool TestKeyMapSession::startSession()
{
    const quint16 port = TestSupport::freeLocalPort();
    FakePhoneConfig c = SimSession::wirelessPhone(port);
    c.messagesOnConnect = {PhoneMessage::screenSize(1080, 2340)};
    m_phone = std::make_unique<FakePhone>(c);
    if (!m_phone->start())
        return false;
    m_device = std::make_unique<Device>(SimSession::wirelessParams(port), m_frame);
    m_device->setKeybroadManage(m_store.get());
    if (!SimSession::dialWhenListening(m_device.get(), m_phone.get()) || !m_phone->waitForSession())
        return false;
    m_seen = 0;
    // The window shows once the first pictures are in; the screen size has
    // reached the store.
    return QTest::qWaitFor([this] {
        return m_device && m_device->getVideoForm() && m_device->getVideoForm()->isVisible() &&
               m_device->getVideoForm()->frameSize().isValid() && controller() &&
               controller()->getControlSocket() && gDeviceHeight.load() == 2340;
    }, 15000);
}

void TestKeyMapSession::endSession()
{
    m_device.reset();
    m_phone.reset();
    settle(200);
}

void TestKeyMapSession::sendPackage(const QString& package)
{
    m_phone->sendPackage(package, package + ".Main", true, false);
    const bool arrived =
        QTest::qWaitFor([&] { return m_device && m_device->getPackageInfo().packageName == package; }, 5000);
    if (!arrived)
        qWarning() << "the package report did not arrive:" << package;
    settle(100);
}

DeviceInputConvertGame* TestKeyMapSession::game() const
{
    return controller() ? qobject_cast<DeviceInputConvertGame*>(controller()->getConverter()) : nullptr;
}

GamekeyContainerWidget* TestKeyMapSession::overlay() const
{
    return m_device ? qobject_cast<GamekeyContainerWidget*>(m_device->getKeyContainer()) : nullptr;
}

QList<ControlRecord> TestKeyMapSession::newRecords()
{
    settle(200);
    const QList<ControlRecord> all = m_phone->records();
    const QList<ControlRecord> fresh = all.mid(m_seen);
    m_seen = all.size();
    return fresh;
}

void TestKeyMapSession::clickOn(QWidget* w)
{
    m_x->moveTo(centreOf(w));
    m_x->click(1);
    settle(150);
}

void TestKeyMapSession::tick(QCheckBox* box)
{
    // On its box: a check box takes clicks on its box and text only.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    m_x->moveTo(box->mapToGlobal(indicator.center()));
    m_x->click(1);
    settle(150);
}

KeybroadCardWidget* TestKeyMapSession::row(KeyPopupWindow* popup, const QString& name) const
{
    for (KeybroadCardWidget* r : popup->rows())
        if (r->getName() == name)
            return r;
    return nullptr;
}

void TestKeyMapSession::popupListsTicksAndRemembers()
{
    QVERIFY(startSession());
    sendPackage(kPkg);
    // Nothing chosen yet: plain input.
    QVERIFY(!game());
    newRecords();

    KeyPopupWindow popup(m_frame);
    QSignalSpy hidden(&popup, &KeyPopupWindow::keyPopupHide);
    popup.setDevice(m_device.get());
    popup.showAboveToobar(m_frame);
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QStringList names;
    for (KeybroadCardWidget* r : popup.rows())
        names << r->getName();
    // Presets first, each part without regard to case; the copy kept aside
    // is no map.
    QCOMPARE(names, (QStringList{"A", "b", "c"}));
    QCOMPARE(popup.size(), QSize(210, 150));
    const QPoint anchor = m_frame->mapToGlobal(QPoint(0, 0));
    QCOMPARE(popup.pos(), QPoint(anchor.x() - 210 - 57 + m_frame->width(), anchor.y() - 150 - 5));
    for (KeybroadCardWidget* r : popup.rows()) {
        QCOMPARE(r->checkState(), int(Qt::Unchecked));
        QVERIFY(!r->isSettingEnabled());
    }

    // Ticking "b": the map plays, is the game's choice in the file, and the
    // phone hears of it.
    QCheckBox* bBox = row(&popup, "b")->findChild<QCheckBox*>("checkbox");
    tick(bBox);
    QVERIFY(game());
    QCOMPARE(game()->keyMap()->getKeyMapName(), QString("b"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("b"));
    QVERIFY(row(&popup, "b")->isSettingEnabled());
    QVERIFY(!row(&popup, "A")->isSettingEnabled());
    m_store->flush();
    const QJsonObject file = QJsonDocument::fromJson(TestSupport::readFile(KeybroadManage::filePath())).object();
    QCOMPARE(file.value(kPkg).toString(), QString("b"));
    QCOMPARE(mappingReports(newRecords()), QList<int>{1});

    // Ticking "c": "b" is unticked (without a signal of its own), "c" plays.
    QCheckBox* cBox = row(&popup, "c")->findChild<QCheckBox*>("checkbox");
    tick(cBox);
    QCOMPARE(row(&popup, "b")->checkState(), int(Qt::Unchecked));
    QCOMPARE(row(&popup, "c")->checkState(), int(Qt::Checked));
    QVERIFY(row(&popup, "c")->isSettingEnabled() && !row(&popup, "b")->isSettingEnabled());
    QCOMPARE(game()->keyMap()->getKeyMapName(), QString("c"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("c"));
    QCOMPARE(mappingReports(newRecords()), QList<int>{1});

    // Unticking "c": plain input, no choice, the phone hears 0.
    tick(cBox);
    QVERIFY(!game());
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(controller()->getConverter()));
    QVERIFY(!m_store->contains(kPkg));
    QCOMPARE(mappingReports(newRecords()), QList<int>{0});

    // A click outside: the popup goes.
    m_x->moveTo(QPoint(60, 1000));
    m_x->click(1);
    QTRY_VERIFY(!popup.isVisible());
    QCOMPARE(hidden.size(), 1);

    // "b" once more, the choice that is to outlive the session.
    popup.showAboveToobar(m_frame);
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    tick(row(&popup, "b")->findChild<QCheckBox*>("checkbox"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("b"));
    // The phone reports another app: the popup goes, the map too.
    sendPackage("com.example.other");
    QTRY_VERIFY(!popup.isVisible());
    QVERIFY(!game());
    endSession();
}

void TestKeyMapSession::chosenMapLoadsAfterARestart()
{
    // The program starts again: a new store reads the choices of the
    // phone's size, a new session connects.
    m_store = std::make_unique<KeybroadManage>();
    QVERIFY(startSession());
    QCOMPARE(m_store->getSelectedName(kPkg), QString("b"));
    sendPackage(kPkg);
    QTRY_VERIFY(game());
    QCOMPARE(game()->keyMap()->getKeyMapName(), QString("b"));
    GamekeyContainerWidget* keys = overlay();
    QVERIFY(keys && keys->frameLayout());
    QVERIFY(!keys->isEditMode());
    auto* window = qobject_cast<VideoContainer*>(m_device->getVideoForm());
    QVERIFY(window);
    // The overlay lies inside the real video window, over all of it; the
    // editor surface over the picture.
    QCOMPARE(keys->parentWidget(), static_cast<QWidget*>(window));
    QCOMPARE(keys->geometry(), window->rect());
    QWidget* picture = window->renderWidget();
    QVERIFY(picture);
    QCOMPARE(keys->frameLayout()->geometry(),
             QRect(picture->mapTo(window, QPoint(0, 0)), picture->size()));
    QCOMPARE(keys->frameLayout()->keyFrames().size(), 1);

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    settle(300);
    // The picture shows under the overlay: not one flat colour.
    const QString path = KeyUiTest::saveScreenshot("session_overlay");
    QVERIFY(!path.isEmpty());
    qInfo().noquote() << "screenshot:" << path;
    const QImage shot = KeyUiTest::loadImage(path);
    const QRect onScreen(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    QSet<QRgb> colours;
    for (int y = onScreen.top() + 2; y < onScreen.bottom() - 2; y += 7)
        for (int x = onScreen.left() + 2; x < onScreen.right() - 2; x += 7)
            colours.insert(shot.pixel(x, y) & 0xF0F0F0);
    QVERIFY2(colours.size() > 8, qPrintable(QString::number(colours.size())));

    // A click on the cap, and the cap's key: both touch the phone there.
    KeyFrame* cap = keys->frameLayout()->keyFrames().first();
    const QPoint capAt = keys->frameLayout()->mapToGlobal(cap->getAnchor());
    newRecords();
    m_x->moveTo(capAt);
    m_x->click(1);
    m_x->tap("g");
    QList<ControlRecord> touches;
    for (const ControlRecord& r : newRecords())
        if (r.type == ControlRecord::InjectTouch)
            touches << r;
    QCOMPARE(touches.size(), 4);
    // The cap sits at the middle of the picture: so do the touches, in
    // the phone's frame.
    for (const ControlRecord& t : touches) {
        QVERIFY2(qAbs(t.x - t.frameWidth / 2) <= 2 && qAbs(t.y - t.frameHeight / 2) <= 2, qPrintable(t.toString()));
    }
    QCOMPARE(touches.at(0).pointerId, ~quint64(0)); // the plain click
    QCOMPARE(touches.at(2).pointerId, quint64(0));  // the map's tap
    endSession();
}

void TestKeyMapSession::editorFromThePopupAndNoMaps()
{
    QVERIFY(startSession());
    sendPackage(kPkg);
    QTRY_VERIFY(game());
    // The settings button of the chosen row opens it in the editor.
    {
        KeyPopupWindow popup(m_frame);
        popup.setDevice(m_device.get());
        popup.showAboveToobar(m_frame);
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        clickOn(row(&popup, "b")->findChild<QToolButton*>("toolButton"));
        QTRY_VERIFY(!popup.isVisible());
    }
    QVERIFY(overlay()->isEditMode());
    QCOMPARE(game()->keyMap()->getKeyMapName(), QString("b"));

    // A phone message while an editor question is open: the game changes
    // in the middle of "Do you want to add the same key?".
    VFrameLayout* editor = overlay()->frameLayout();
    QPointer<VFrameLayout> editorGuard(editor);
    QTest::mouseClick(editor->keyMapTool()->addButton(), Qt::LeftButton);
    QPointer<KeyFrame> added = editor->keyFrames().last();
    bool answered = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        m_phone->sendPackage("com.example.other", "x", true, false);
        QTRY_COMPARE(m_device->getPackageInfo().packageName, QString("com.example.other"));
        auto* dialog = qobject_cast<VAlarmDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->done(1);
        answered = true;
    });
    QTest::keyClick(added, Qt::Key_G);
    QVERIFY(answered);
    QTRY_VERIFY(!editorGuard && !added);
    QVERIFY(!game());

    // A game without maps: no popup, a new "Keyboard1" in the editor.
    sendPackage("com.example.empty");
    {
        KeyPopupWindow popup(m_frame);
        popup.setDevice(m_device.get());
        popup.showAboveToobar(m_frame);
        settle(200);
        QVERIFY(!popup.isVisible());
    }
    QVERIFY(QFileInfo::exists(KeyUiTest::userFolder("com.example.empty") + "Keyboard1"));
    QTRY_VERIFY(game());
    QCOMPARE(game()->keyMap()->getKeyMapName(), QString("Keyboard1"));
    QVERIFY(overlay()->isEditMode());
    // Deleted from the editor: the session goes back to plain input.
    m_store->setSelectedName("com.example.empty", "Keyboard1");
    clickOn(overlay()->frameLayout()->keyMapTool()->deleteButton());
    QTRY_VERIFY(!game());
    QVERIFY(!QFileInfo::exists(KeyUiTest::userFolder("com.example.empty") + "Keyboard1"));
    QVERIFY(!m_store->contains("com.example.empty"));
    endSession();
}

QTEST_MAIN(TestKeyMapSession)
#include "tst_keymapsession.moc"
