// The key-map editor driven as a user drives it, under a real X server and
// window manager with XTest input: a tap key added, dragged onto the
// picture and given a key; the steering wheel and the mouse-look badge
// placed and sized; Save; the program's state read back from the files
// (every place within a pixel); rename, Save as, Reset and Delete; and each
// refusal showing its notice in the real dialog, answered by a click.
#include "Controller.h"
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
#include "MouseMoveFrame.h"
#include "SettingConfig.h"
#include "SteerWheel.h"
#include "VAlarmDialog.h"
#include "VCloseButton.h"
#include "VFrameLayout.h"
#include "VPushButton.h"
#include "VScaleButton.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace KeyUiTest;

namespace {
const QString kPkg = QStringLiteral("com.example.race");
const QRect kRender(20, 20, 1200, 540);
const QSize kFrame(2400, 1080);

QPoint centreOf(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

// Where an editor item is centred, on the screen.
QPoint anchorOf(BaseKeyFrame* item)
{
    return item->parentWidget()->mapToGlobal(item->getAnchor());
}

QJsonObject fileRoot(const QString& name)
{
    QByteArray json;
    QString why;
    KeyMapFile::read(userFolder(kPkg) + name, &json, &why);
    return QJsonDocument::fromJson(json).object();
}

QPointF point(const QJsonValue& v)
{
    return QPointF(v.toObject().value("x").toDouble(), v.toObject().value("y").toDouble());
}

QJsonObject nodeOf(const QJsonObject& root, const QString& keyOrType)
{
    for (const QJsonValue& v : root.value("keyMapNodes").toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value("key").toString() == keyOrType || o.value("type").toString() == keyOrType)
            return o;
    }
    return QJsonObject();
}
} // namespace

class TestKeyMapEditorX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void placeSaveAndReadBack();
    void renameSaveAsResetDelete();
    void refusalsShowTheirNotices();

private:
    void openEditor(const QString& name);
    void closeEditor();
    VFrameLayout* surface() const { return m_overlay ? m_overlay->frameLayout() : nullptr; }
    KeyMapTool* tool() const { return surface() ? surface()->keyMapTool() : nullptr; }
    KeyFrame* cap(int key) const;
    void clickOn(QWidget* w);
    void typeInto(QLineEdit* edit, const QString& text);
    // Arms an answer to the next notice or question: once the real dialog
    // is up, its text is kept and its confirm (or cancel) button clicked.
    void answerNextDialog(bool confirm);
    bool waitForAnswer();

    QTemporaryDir m_presets;
    std::unique_ptr<XTestInput> m_x;
    std::unique_ptr<SessionRig> m_rig;
    std::unique_ptr<FakeVideoWindow> m_window;
    QPointer<GamekeyContainerWidget> m_overlay;
    std::unique_ptr<KeybroadManage> m_store;
    QObject m_session;
    QStringList m_dialogTexts;
    bool m_answered = false;
};

void TestKeyMapEditorX11::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QVERIFY(m_presets.isValid());
    qputenv("QVX_KEYMAP_PATH", m_presets.path().toUtf8());
    installKeyMapping();
    m_x = std::make_unique<XTestInput>();
    QVERIFY(m_x->isOpen());
    SettingConfig* config = SettingConfig::getInstance();
    config->isMiddleButtonUsed = false;
    config->setMouseControlNeverAsk(true);
    config->setKeyboardAlpha(80);
    m_store = std::make_unique<KeybroadManage>();
    m_store->initThread();
    KeyMapDeviceLink link;
    link.object = [](Device* d) { return reinterpret_cast<QObject*>(d); };
    link.sendBuryPointText = [](Device*, const QString&) {};
    link.choiceStore = [this](Device*) -> KeyMapChoiceStore* { return m_store.get(); };
    link.resetKeyMap = [this](Device*) { m_rig->controller()->resetKeyMap(); };
    KeyMapDeviceLink::set(link);

    m_rig = std::make_unique<SessionRig>();
    QVERIFY(m_rig->start());
    m_window = std::make_unique<FakeVideoWindow>(true);
    m_window->setWindowTitle("video");
    m_window->setGeometry(200, 150, kRender.width() + 40, kRender.height() + 40);
    m_window->setController(m_rig->controller());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->setPicture(kRender, kFrame, QColor(30, 90, 160));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestKeyMapEditorX11::cleanupTestCase()
{
    if (m_rig)
        m_rig->controller()->resetKeyMap();
    m_window.reset();
    m_rig.reset();
    m_store.reset();
}

void TestKeyMapEditorX11::openEditor(const QString& name)
{
    if (!m_overlay) {
        // As the session makes it: under the main window, then given the
        // video window, into which it moves.
        m_overlay = new GamekeyContainerWidget(nullptr);
        m_overlay->setVideoForm(m_window.get());
        m_window->setOverlay(m_overlay);
        m_rig->controller()->setKeyContainer(m_overlay);
    }
    m_rig->controller()->loadKeyMap(kPkg, name, m_window.get(), true, reinterpret_cast<Device*>(&m_session), false,
                                    false);
    QVERIFY(surface());
    QVERIFY(surface()->isEditMode());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    settle(150);
}

void TestKeyMapEditorX11::closeEditor()
{
    // The program ends its session: the converter goes and the overlay with
    // its session.
    m_rig->controller()->resetKeyMap();
    m_rig->controller()->setKeyContainer(nullptr);
    m_window->setOverlay(nullptr);
    delete m_overlay.data();
    settle(100);
}

KeyFrame* TestKeyMapEditorX11::cap(int key) const
{
    if (!surface())
        return nullptr;
    for (KeyFrame* f : surface()->keyFrames())
        if (f->getKey() == key)
            return f;
    return nullptr;
}

void TestKeyMapEditorX11::clickOn(QWidget* w)
{
    m_x->moveTo(centreOf(w));
    m_x->click(1);
    settle(80);
}

void TestKeyMapEditorX11::typeInto(QLineEdit* edit, const QString& text)
{
    clickOn(edit);
    m_x->key("Control_L", true);
    m_x->tap("a");
    m_x->key("Control_L", false);
    m_x->tap("BackSpace");
    m_x->type(text);
    settle(80);
}

void TestKeyMapEditorX11::answerNextDialog(bool confirm)
{
    m_answered = false;
    auto* poll = new QTimer;
    poll->setInterval(50);
    auto ticks = std::make_shared<int>(0);
    auto seen = std::make_shared<bool>(false);
    auto busy = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, confirm, ticks, seen, busy] {
        // The clicks below let events run: this must not run inside itself.
        if (*busy)
            return;
        VAlarmDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<VAlarmDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        if (!dialog) {
            if (*seen) {
                // Answered and gone.
                m_answered = true;
                poll->deleteLater();
            }
            return;
        }
        auto* button = dialog->findChild<QPushButton*>(confirm ? "confirmBn" : "cancelBn");
        if (!button || !button->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        if (!*seen) {
            *seen = true;
            m_dialogTexts << dialog->findChild<QLabel*>("message")->text();
        }
        // Clicked like a user, through the X server, once the window manager
        // has had time to place it, and again if a click came too early; the
        // dialog's own loop takes it from there. A dialog that never takes
        // the click is closed by hand, so the test fails instead of hanging.
        ++*ticks;
        if (*ticks > 200) {
            qWarning() << "the dialog took no click:" << m_dialogTexts.last();
            dialog->done(confirm ? 1 : 0);
            return;
        }
        if (*ticks % 16 != 4)
            return;
        *busy = true;
        m_x->moveTo(centreOf(button));
        m_x->click(1);
        *busy = false;
    });
    poll->start();
}

bool TestKeyMapEditorX11::waitForAnswer()
{
    return QTest::qWaitFor([this] { return m_answered; }, 15000);
}

void TestKeyMapEditorX11::placeSaveAndReadBack()
{
    openEditor("Keyboard1");
    QVERIFY(QFileInfo::exists(userFolder(kPkg) + "Keyboard1")); // the default map
    VFrameLayout* s = surface();
    QCOMPARE(s->geometry(), kRender);

    // A tap key: Add puts a "?" cap in the middle; dragged onto the picture
    // where the game's button is, then given its key.
    clickOn(tool()->addButton());
    QCOMPARE(s->keyFrames().size(), 1);
    KeyFrame* added = s->keyFrames().first();
    QCOMPARE(added->getAnchor(), QPoint(600, 270));
    const QPoint target = s->mapToGlobal(QPoint(1000, 420));
    m_x->drag(anchorOf(added), target);
    settle(80);
    QCOMPARE(added->getAnchor(), QPoint(1000, 420));
    QVERIFY(added->hasFocus());
    m_x->tap("g");
    settle(80);
    QCOMPARE(added->labelText(), QString("G"));

    // The steering wheel: ticked, dragged, grown with its handle.
    clickOn(tool()->steerWheelBox());
    QCOMPARE(s->steerWheels().size(), 1);
    SteerWheel* wheel = s->steerWheels().first();
    QCOMPARE(wheel->getAnchor(), QPoint(192, 405));
    m_x->drag(wheel->mapToGlobal(QPoint(wheel->width() / 2, wheel->height() / 2 + 20)),
              wheel->mapToGlobal(QPoint(wheel->width() / 2 + 160, wheel->height() / 2 - 20)));
    settle(80);
    const QSize before = wheel->size();
    m_x->drag(centreOf(wheel->scaleButton()), centreOf(wheel->scaleButton()) + QPoint(24, 24), 1, 8);
    settle(80);
    QVERIFY2(wheel->width() > before.width(), qPrintable(QString::number(wheel->width())));
    QCOMPARE(wheel->getState(), BaseKeyFrame::KFS_MOVED);

    // The mouse-look area: ticked and dragged.
    clickOn(tool()->mouseMoveBox());
    QCOMPARE(s->mouseMoveFrames().size(), 1);
    MouseMoveFrame* badge = s->mouseMoveFrames().first();
    QCOMPARE(badge->getAnchor(), QPoint(683, 140));
    m_x->drag(anchorOf(badge), anchorOf(badge) + QPoint(220, 90));
    settle(80);

    const QPoint capAt = added->getAnchor();
    const QPoint wheelAt = wheel->getAnchor();
    const int wheelSide = wheel->width();
    const QPoint badgeAt = badge->getAnchor();
    clickOn(tool()->saveButton());
    QVERIFY(!s->isEditMode());
    QVERIFY(tool()->isHidden());
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Keyboard1"));

    // What the file says, in the surface's pixels, within a pixel.
    const QJsonObject root = fileRoot("Keyboard1");
    const QPointF g = point(nodeOf(root, "Key_G").value("pos"));
    QVERIFY(qAbs(g.x() * 1200 - capAt.x()) <= 1 && qAbs(g.y() * 540 - capAt.y()) <= 1);
    const QJsonObject w = nodeOf(root, "KMT_STEER_WHEEL");
    const QPointF c = point(w.value("centerPos"));
    QVERIFY(qAbs(c.x() * 1200 - wheelAt.x()) <= 1 && qAbs(c.y() * 540 - wheelAt.y()) <= 1);
    QCOMPARE(w.value("leftOffset").toDouble(), (wheelSide - 23) / 1200.0);
    const QPointF m = point(root.value("mouseMoveMap").toObject().value("startPos"));
    QVERIFY(qAbs(m.x() * 1200 - badgeAt.x()) <= 1 && qAbs(m.y() * 540 - badgeAt.y()) <= 1);

    // The program's state read back: a new session and overlay load the map
    // from its file and put every item where it was saved.
    closeEditor();
    QVERIFY(!m_overlay);
    m_store.reset();
    m_store = std::make_unique<KeybroadManage>();
    m_store->initThread();
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Keyboard1"));
    openEditor(m_store->getSelectedName(kPkg));
    KeyFrame* readCap = cap(Qt::Key_G);
    QVERIFY(readCap);
    QVERIFY((readCap->getAnchor() - capAt).manhattanLength() <= 2);
    QCOMPARE(surface()->steerWheels().size(), 1);
    SteerWheel* readWheel = surface()->steerWheels().first();
    QVERIFY((readWheel->getAnchor() - wheelAt).manhattanLength() <= 2);
    QVERIFY(qAbs(readWheel->width() - wheelSide) <= 1);
    QCOMPARE(surface()->mouseMoveFrames().size(), 1);
    QVERIFY((surface()->mouseMoveFrames().first()->getAnchor() - badgeAt).manhattanLength() <= 2);
    QVERIFY(!surface()->isModified());
    QVERIFY(tool()->steerWheelBox()->isChecked());
    QVERIFY(tool()->mouseMoveBox()->isChecked());
    // The key plays where its cap is: G taps the phone there.
    surface()->toNormalMode();
    m_rig->touches();
    m_x->tap("g");
    settle(100);
    const QStringList t = m_rig->touches();
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.first().left(7), QString("down 0 "));
    const QStringList xy = t.first().mid(7).split(',');
    QVERIFY(qAbs(xy.at(0).toInt() - capAt.x() * 2) <= 2 && qAbs(xy.at(1).toInt() - capAt.y() * 2) <= 2);
}

void TestKeyMapEditorX11::renameSaveAsResetDelete()
{
    openEditor("Keyboard1");
    VFrameLayout* s = surface();
    QVERIFY(cap(Qt::Key_G));
    // Rename: a new name in the field, then Save.
    typeInto(tool()->nameEdit(), "Race_2");
    QCOMPARE(tool()->nameEdit()->text(), QString("Race_2"));
    clickOn(tool()->saveButton());
    QVERIFY(!s->isEditMode());
    QVERIFY(QFileInfo::exists(userFolder(kPkg) + "Race_2"));
    QVERIFY(!QFileInfo::exists(userFolder(kPkg) + "Keyboard1"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Race_2"));

    // Save as: the old map stays, the copy is the game's choice now.
    m_overlay->toEditMode();
    settle(80);
    typeInto(tool()->nameEdit(), "Copy1");
    clickOn(tool()->saveAsButton());
    QVERIFY(!s->isEditMode());
    QVERIFY(QFileInfo::exists(userFolder(kPkg) + "Race_2"));
    QVERIFY(QFileInfo::exists(userFolder(kPkg) + "Copy1"));
    QCOMPARE(nodeOf(fileRoot("Copy1"), "Key_G"), nodeOf(fileRoot("Race_2"), "Key_G"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Copy1"));

    // Reset: a drag not saved goes back.
    m_overlay->toEditMode();
    settle(80);
    KeyFrame* g = cap(Qt::Key_G);
    const QPoint saved = g->getAnchor();
    m_x->drag(anchorOf(g), anchorOf(g) + QPoint(150, -100));
    settle(80);
    QVERIFY(g->getAnchor() != saved);
    clickOn(tool()->resetButton());
    QTRY_VERIFY(cap(Qt::Key_G) && cap(Qt::Key_G) != g);
    QVERIFY((cap(Qt::Key_G)->getAnchor() - saved).manhattanLength() <= 2);
    QVERIFY(surface()->isEditMode());

    // Delete: the file and the choice go, the session is back on plain
    // input and the editor with it.
    QPointer<DeivceInputConvertBase> game = m_rig->controller()->getConverter();
    clickOn(tool()->deleteButton());
    QVERIFY(!QFileInfo::exists(userFolder(kPkg) + "Copy1"));
    QVERIFY(!m_store->contains(kPkg));
    QTRY_VERIFY(!game);
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(m_rig->controller()->getConverter()));
    QVERIFY(!qobject_cast<DeviceInputConvertGame*>(m_rig->controller()->getConverter()));
    QTRY_VERIFY(!surface());
    // Plain input again: a click on the picture is a plain touch there.
    m_rig->touches();
    m_x->moveTo(m_window->mapToGlobal(kRender.topLeft() + QPoint(100, 50)));
    m_x->click(1);
    settle(100);
    QCOMPARE(m_rig->touches(), (QStringList{"down mouse 200,100", "up mouse 200,100"}));
}

void TestKeyMapEditorX11::refusalsShowTheirNotices()
{
    for (const char* name : {"Dup", "M3", "M4", "M5"})
        QVERIFY(writeMap(kPkg, name, "{\"switchKey\":\"Key_QuoteLeft\",\"keyMapNodes\":[]}"));
    openEditor("Keyboard1");
    VFrameLayout* s = surface();
    // A key outside the table.
    clickOn(tool()->addButton());
    answerNextDialog(true);
    m_x->tap("slash");
    QVERIFY(waitForAnswer());
    settle(80);
    QCOMPARE(m_dialogTexts.last(), QString("Unable to add, the character does not meet the add criteria"));
    KeyFrame* q = s->keyFrames().last();
    QCOMPARE(q->labelText(), QString("?"));
    // The same key again, declined.
    clickOn(q);
    m_x->tap("h");
    settle(80);
    clickOn(tool()->addButton());
    answerNextDialog(false);
    m_x->tap("h");
    QVERIFY(waitForAnswer());
    settle(80);
    QCOMPARE(m_dialogTexts.last(), QString("Do you want to add the same key?"));
    QCOMPARE(s->keyFrames().last()->labelText(), QString("?"));
    // A wheel key.
    clickOn(tool()->steerWheelBox());
    QVERIFY(s->steerWheels().size() == 1);
    clickOn(s->keyFrames().last());
    answerNextDialog(true);
    m_x->tap("w");
    QVERIFY(waitForAnswer());
    settle(80);
    QCOMPARE(m_dialogTexts.last(),
             QString("This button has been occupied by the roulette. Please use other buttons or delete the roulette"));
    // The wheel over a bound key: cancelled, so no wheel and the toggle off.
    clickOn(tool()->steerWheelBox());
    QVERIFY(s->steerWheels().isEmpty());
    clickOn(s->keyFrames().last());
    m_x->tap("a");
    settle(80);
    answerNextDialog(false);
    clickOn(tool()->steerWheelBox());
    QVERIFY(waitForAnswer());
    settle(80);
    QCOMPARE(m_dialogTexts.last(), QString("Some keys have been occupied. Adding roulette will delete these keys. Are you sure you want to add?"));
    QVERIFY(!tool()->steerWheelBox()->isChecked());
    QVERIFY(cap(Qt::Key_A));
    // Names: empty, then one that is taken.
    typeInto(tool()->nameEdit(), "");
    answerNextDialog(true);
    clickOn(tool()->saveButton());
    QVERIFY(waitForAnswer());
    QCOMPARE(m_dialogTexts.last(), QString("Name cannot be empty, please enter"));
    typeInto(tool()->nameEdit(), "Dup");
    answerNextDialog(true);
    clickOn(tool()->saveButton());
    QVERIFY(waitForAnswer());
    QCOMPARE(m_dialogTexts.last(), QString("A file with the same name already exists. Please change the name"));
    QVERIFY(s->isEditMode());
    // Closing with changes asks; "cancel" drops them.
    answerNextDialog(false);
    clickOn(tool()->closeButton());
    QVERIFY(waitForAnswer());
    QCOMPARE(m_dialogTexts.last(), QString("Do you want to save the changes"));
    QVERIFY(!s->isEditMode());
    settle(80);
    QVERIFY(!cap(Qt::Key_A));

    // Five maps and more: Save as refuses.
    m_overlay->toEditMode();
    settle(80);
    QVERIFY(!tool()->saveAsButton()->isEnabled());
    tool()->setSaveAsDisabled(false);
    typeInto(tool()->nameEdit(), "Six");
    answerNextDialog(true);
    clickOn(tool()->saveAsButton());
    QVERIFY(waitForAnswer());
    QCOMPARE(m_dialogTexts.last(), QString("Unable to save, maximum quantity reached"));

    // Fifty caps: the fifty-first is refused.
    while (s->keyFrames().size() < 50)
        QTest::mouseClick(tool()->addButton(), Qt::LeftButton);
    answerNextDialog(true);
    m_x->moveTo(s->mapToGlobal(QPoint(1000, 450)));
    m_x->click(1);
    QVERIFY(waitForAnswer());
    QCOMPARE(m_dialogTexts.last(), QString("Unable to add, the number of characters has reached the maximum"));
    QCOMPARE(s->keyFrames().size(), 50);
    closeEditor();
}

QTEST_MAIN(TestKeyMapEditorX11)
#include "tst_keymapeditor_x11.moc"
