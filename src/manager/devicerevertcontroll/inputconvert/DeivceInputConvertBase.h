#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class Controller;
class DeviceControllMessage;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// Turns the video window's input events into control messages.
// Thread: GUI. Ownership: a child of its Controller, which replaces and
// deletes converters directly. Sizes: frameSize is the phone's frame in
// pixels, showSize the size the render widget shows it at; event positions
// are render-widget coordinates.
class DeivceInputConvertBase : public QObject
{
    Q_OBJECT
public:
    explicit DeivceInputConvertBase(Controller* controller);
    ~DeivceInputConvertBase() override;

    // Hands the message to the Controller; once it is gone the message is
    // dropped (and freed). Takes ownership of message.
    void sendControlMsg(DeviceControllMessage* message);

signals:
    void grabCursor(bool grab);

public slots:
    virtual void mouseEvent(const QMouseEvent* event, const QSize& frameSize, const QSize& showSize) = 0;
    virtual void wheelEvent(const QWheelEvent* event, const QSize& frameSize, const QSize& showSize) = 0;
    virtual void keyEvent(const QKeyEvent* event, const QSize& frameSize, const QSize& showSize) = 0;
    virtual void focusOutEvent(const QFocusEvent* event) = 0;
    virtual bool isCurrentCustomKeymap() { return false; }

protected:
    QPointer<Controller> m_controller;
};
