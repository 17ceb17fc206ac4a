/*
 * Sends the user's actions to the phone over one control socket. A posting slot builds a message
 * and passes it to postControllMsg(), which queues it on this object; event() later serialises it
 * and writes the bytes. Mouse, wheel, key and focus events go to the current input converter
 * instead, whose messages come back through the same queue and so keep their posting order.
 * Changing the key map deletes the old converter before a new one is installed, and calls that
 * concern only a key map do nothing while the plain converter is in place.
 */
#include "Controller.h"
#include "SessionLog.h"

#include "DeivceInputConvertBase.h"
#include "DeviceInputConvertNormal.h"
#include "KeyMapConverter.h"
#include "KeyMapOverlay.h"
#include "MsgReceiver.h"
#include "SettingConfig.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>

Controller::Controller(QString gameScript, QObject* parent)
    : QObject(parent)
{
    m_receiver = new MsgReceiver(this);
    // The drop inside finds no converter yet, and deleting null does nothing. An empty script
    // installs the plain converter.
    updateScript(gameScript);
}

// The receiver and the converter are deleted as QObject children. By then QPointers to this object
// read null, so a message the converter sends while dying is freed by sendControlMsg() instead of
// being posted.
Controller::~Controller() = default;

bool Controller::event(QEvent* event)
{
    // Called through QEvent, this gives the Qt event type; type() on a DeviceControllMessage hides
    // it and returns the message type instead.
    if (event->type() != DeviceControllMessage::ControlMessageEvent)
        return QObject::event(event);
    auto* msg = dynamic_cast<DeviceControllMessage*>(event);
    if (!msg)
        return true;
    const QByteArray bytes = msg->serializeData();
    // Messages posted before the control connection exists are dropped:
    // the phone would not know what to do with stale input.
    if (!bytes.isEmpty() && m_controlSocket) {
        m_controlSocket->write(bytes);
        m_controlSocket->flush();
    }
    return true;
}

void Controller::postControllMsg(DeviceControllMessage* message)
{
    if (!message)
        return;
    // One priority for all messages: Qt delivers a higher one ahead of those already queued, so
    // with mixed priorities a key up could overtake its key down.
    QCoreApplication::postEvent(this, message, Qt::NormalEventPriority);
}

void Controller::postKeyCodeClick(int keycode)
{
    auto* down = new DeviceControllMessage(DeviceControllMessage::InjectKeycode);
    down->setInjectKeycodeData(DeviceControllMessage::AKEY_EVENT_ACTION_DOWN, keycode, 0);
    postControllMsg(down);
    auto* up = new DeviceControllMessage(DeviceControllMessage::InjectKeycode);
    up->setInjectKeycodeData(DeviceControllMessage::AKEY_EVENT_ACTION_UP, keycode, 0);
    postControllMsg(up);
}

void Controller::postSimple(int type)
{
    postControllMsg(new DeviceControllMessage(type));
}

void Controller::setControlSocket(QTcpSocket* socket)
{
    if (m_controlSocket || !socket)
        return;
    m_controlSocket = socket;
    if (m_receiver)
        m_receiver->setControlSocket(socket);
}

MsgReceiver* Controller::getMsgReceiver() const
{
    return m_receiver;
}

void Controller::setKeyContainer(KeyMapOverlay* widget)
{
    m_keyContainer = widget;
}

KeyMapOverlay* Controller::getKeyContainer() const
{
    return m_keyContainer;
}

bool Controller::isCurrentCustomKeymap() const
{
    return m_converter ? m_converter->isCurrentCustomKeymap() : false;
}

KeyMapConverter* Controller::gameConverter() const
{
    return qobject_cast<KeyMapConverter*>(m_converter.data());
}

void Controller::installConverter(DeivceInputConvertBase* converter)
{
    m_converter = converter;
    connect(converter, &DeivceInputConvertBase::grabCursor, this, &Controller::grabCursor);
}

// Touch lifts that the dying converter sends are queued here, before its successor exists, so the
// phone gets them ahead of any new touch.
void Controller::dropConverter(bool saveGameState)
{
    if (saveGameState) {
        if (KeyMapConverter* game = gameConverter()) {
            // Has to come before the delete: the game converter's destructor shows a hidden cursor
            // again, and the mode to be saved would be lost.
            game->saveMouseMode();
            if (m_keyContainer)
                m_keyContainer->hideFrameLayout();
        }
    }
    // Direct delete: exactly one converter exists at any time.
    delete m_converter.data();
}

KeyMapConverter* Controller::makeGameConverter()
{
    KeyMapConverter* game = KeyMapConverter::create(this);
    if (!game)
        qCInfo(lcSession) << "No key-map converter in this build; plain input";
    return game;
}

void Controller::loadKeyMap(QString packageName, QString keyMapName, QWidget* videoForm, bool editMode,
                            Device* device, bool showTip, bool hideCursor)
{
    dropConverter(true);
    KeyMapConverter* game = keyMapName.isEmpty() ? nullptr : makeGameConverter();
    if (!game) {
        installConverter(new DeviceInputConvertNormal(this));
        return;
    }
    // Set before initKeyMap() so that gameConverter() already finds the new converter while the
    // map loads; installConverter() then stores the same pointer again and adds the signal.
    m_converter = game;
    // The game converter looks up the overlay through getKeyContainer() during this call, so
    // setKeyContainer() has to come first for the overlay to show the map.
    game->initKeyMap(packageName, keyMapName, videoForm, editMode, device, showTip, hideCursor);
    // Connected after the map is loaded, as the grab requests of the start
    // itself are the converter's own business.
    installConverter(game);
}

void Controller::resetKeyMap()
{
    dropConverter(true);
    installConverter(new DeviceInputConvertNormal(this));
}

void Controller::updateScript(QString script)
{
    // Unlike loadKeyMap() and resetKeyMap(), this neither records the cursor mode nor hides the
    // overlay's key-map surface.
    dropConverter(false);
    KeyMapConverter* game = script.isEmpty() ? nullptr : makeGameConverter();
    if (!game) {
        installConverter(new DeviceInputConvertNormal(this));
        return;
    }
    m_converter = game;
    game->loadKeyMap(script);
    installConverter(game);
}

// The value is not kept in this class: with the plain converter in place it is dropped, and a
// converter loaded later does not get it from here.
void Controller::setKeyWidgetTransparency(int percent)
{
    if (KeyMapConverter* game = gameConverter())
        game->setKeyWidgetTransparency(percent);
}

void Controller::hideKeyWidget(bool hide)
{
    if (KeyMapConverter* game = gameConverter())
        game->hideKeyWidget(hide);
}

void Controller::setMouseSensitivity(int value)
{
    if (KeyMapConverter* game = gameConverter())
        game->setMouseSensitivity(value);
}

void Controller::onPostGoBack() { postKeyCodeClick(4); }
void Controller::onPostGoHome() { postKeyCodeClick(3); }
void Controller::onPostGoMenu() { postKeyCodeClick(82); }

void Controller::onPostAppSwitch()
{
    // The phone can forbid the app-switch key (for example in a game).
    if (SettingConfig::getInstance()->isAppSwitchBlocked())
        return;
    postKeyCodeClick(187);
}

void Controller::onPostPower() { postKeyCodeClick(26); }
void Controller::onPostVolumeUp() { postKeyCodeClick(24); }
void Controller::onPostVolumeDown() { postKeyCodeClick(25); }
void Controller::onExpandNotificationPanel() { postSimple(DeviceControllMessage::ExpandNotificationPanel); }
void Controller::onCollapseNotificationPanel() { postSimple(DeviceControllMessage::CollapseNotificationPanel); }

void Controller::onSetScreenPowerMode(DeviceControllMessage::ScreenPowerMode mode)
{
    auto* msg = new DeviceControllMessage(DeviceControllMessage::SetScreenPowerMode);
    msg->setSetScreenPowerModeData(mode);
    postControllMsg(msg);
}

void Controller::onMouseEvent(const QMouseEvent* from, const QSize& frameSize, const QSize& showSize)
{
    if (m_converter)
        m_converter->mouseEvent(from, frameSize, showSize);
}

void Controller::onWheelEvent(const QWheelEvent* from, const QSize& frameSize, const QSize& showSize)
{
    if (m_converter)
        m_converter->wheelEvent(from, frameSize, showSize);
}

void Controller::onKeyEvent(const QKeyEvent* from, const QSize& frameSize, const QSize& showSize)
{
    if (m_converter)
        m_converter->keyEvent(from, frameSize, showSize);
}

void Controller::onFocusOutEvent(const QFocusEvent* event)
{
    if (m_converter)
        m_converter->focusOutEvent(event);
}

void Controller::onPostBackOrScreenOn() { postSimple(DeviceControllMessage::BackOrScreenOn); }
void Controller::onRequestDeviceClipboard() { postSimple(DeviceControllMessage::GetClipboard); }

void Controller::onSetDeviceClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QString text = clipboard->text(QClipboard::Clipboard);
    auto* msg = new DeviceControllMessage(DeviceControllMessage::SetClipboard);
    // The true is the paste flag, sent as one byte ahead of the text. An empty PC clipboard is
    // still sent, as an empty text.
    msg->setSetClipboardData(text, true);
    postControllMsg(msg);
}

// Sends the PC clipboard as injected text, so the limit is 300 units and not the 4092 of
// onSetDeviceClipboard().
void Controller::onClipboardPaste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QString text = clipboard->text(QClipboard::Clipboard);
    onPostTextInput(text);
}

void Controller::onPostTextInput(QString& text)
{
    auto* msg = new DeviceControllMessage(DeviceControllMessage::InjectText);
    msg->setInjectTextData(text);
    postControllMsg(msg);
}

void Controller::onInputTextInput(QString text)
{
    auto* msg = new DeviceControllMessage(DeviceControllMessage::InputText);
    msg->setShortTextData(text);
    postControllMsg(msg);
}

void Controller::onBuryPointText(QString text)
{
    // A text refused by setLongTextData() is still posted; event() then gets no bytes and writes
    // nothing.
    auto* msg = new DeviceControllMessage(DeviceControllMessage::LongText);
    msg->setLongTextData(text);
    postControllMsg(msg);
}

void Controller::onViewScaleText(QString text)
{
    qCDebug(lcSession) << "onViewScaleText message:" << text;
    auto* msg = new DeviceControllMessage(DeviceControllMessage::ViewScaleText);
    msg->setShortTextData(text);
    postControllMsg(msg);
}

void Controller::onFocusInputTextChange(bool inputFocus)
{
    // Only the key-map converter switches its map on text focus.
    if (KeyMapConverter* game = gameConverter())
        game->switchGameMap(inputFocus);
}

void Controller::onSettingValueText(QString text)
{
    qCDebug(lcSession) << "onSettingValueText message:" << text;
    // Same message type as in onBuryPointText(), so only the text itself can tell the phone which
    // of the two it got.
    auto* msg = new DeviceControllMessage(DeviceControllMessage::LongText);
    msg->setLongTextData(text);
    postControllMsg(msg);
}
