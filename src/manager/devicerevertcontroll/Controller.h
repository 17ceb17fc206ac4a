#pragma once

#include "DeivceInputConvertBase.h"
#include "DeviceControllMessage.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTcpSocket>

class DeivceInputConvertBase;
class Device;
class KeyMapConverter;
class KeyMapOverlay;
class MsgReceiver;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The single writer of the control socket of one session.
// Thread: GUI. Messages may be posted from any thread (postControllMsg and
// the posting slots); they are serialised and written here, in posting
// order, by event(). Ownership: owns the MsgReceiver and the current input
// converter (children); the socket and the key-map overlay are not owned.
class Controller : public QObject
{
    Q_OBJECT
public:
    explicit Controller(QString gameScript = QString(), QObject* parent = nullptr);
    ~Controller() override;

    bool event(QEvent* event) override;

    // Posts a message to this Controller (takes ownership); null is ignored.
    void postControllMsg(DeviceControllMessage* message);
    // Key down then key up, meta state 0.
    void postKeyCodeClick(int keycode);

    // The first live socket wins; later calls are ignored while it lives.
    void setControlSocket(QTcpSocket* socket);
    QTcpSocket* getControlSocket() const { return m_controlSocket; }
    MsgReceiver* getMsgReceiver() const;
    // The session's key-map overlay window (not owned).
    void setKeyContainer(KeyMapOverlay* widget);
    KeyMapOverlay* getKeyContainer() const;
    bool isCurrentCustomKeymap() const;
    DeivceInputConvertBase* getConverter() const { return m_converter; }
    // The current converter when it is the key-map converter, else null.
    KeyMapConverter* gameConverter() const;

    // Replace the converter. The key-map converter comes from the factory set
    // at start-up (KeyMapConverter::setFactory); without one these install
    // the plain converter.
    void loadKeyMap(QString packageName, QString keyMapName, QWidget* videoForm, bool editMode,
                    Device* device, bool showTip, bool hideCursor);
    void resetKeyMap();
    void updateScript(QString script);

    void setKeyWidgetTransparency(int percent);
    void hideKeyWidget(bool hide);
    void setMouseSensitivity(int value);

signals:
    void grabCursor(bool grab);

public slots:
    void onPostGoBack();
    void onPostGoHome();
    void onPostGoMenu();
    void onPostAppSwitch();
    void onPostPower();
    void onPostVolumeUp();
    void onPostVolumeDown();
    void onExpandNotificationPanel();
    void onCollapseNotificationPanel();
    void onSetScreenPowerMode(DeviceControllMessage::ScreenPowerMode mode);
    void onMouseEvent(const QMouseEvent* from, const QSize& frameSize, const QSize& showSize);
    void onWheelEvent(const QWheelEvent* from, const QSize& frameSize, const QSize& showSize);
    void onKeyEvent(const QKeyEvent* from, const QSize& frameSize, const QSize& showSize);
    void onFocusOutEvent(const QFocusEvent* event);
    void onPostBackOrScreenOn();
    void onRequestDeviceClipboard();
    void onSetDeviceClipboard();
    void onClipboardPaste();
    void onPostTextInput(QString& text);
    void onInputTextInput(QString text);
    void onBuryPointText(QString text);
    void onViewScaleText(QString text);
    void onFocusInputTextChange(bool inputFocus);
    void onSettingValueText(QString text);

private:
    void postSimple(int type);
    void installConverter(DeivceInputConvertBase* converter);
    // Deletes the current converter; saveGameState: a key-map converter first
    // records its cursor mode and the overlay drops its key-map surface.
    void dropConverter(bool saveGameState);
    KeyMapConverter* makeGameConverter();

    QPointer<QTcpSocket> m_controlSocket;
    QPointer<MsgReceiver> m_receiver;
    QPointer<DeivceInputConvertBase> m_converter;
    QPointer<KeyMapOverlay> m_keyContainer;
};
