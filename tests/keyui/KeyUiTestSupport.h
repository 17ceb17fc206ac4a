#pragma once
// Helpers of the key-map editor tests: a stand-in for the video window that
// records what the overlay hands on and passes it to a Controller the way
// the video window does; a session rig (a real Controller whose control
// socket the phone simulator reads); an answerer for questions and notices
// that records their texts; real X input through XTest; screenshots.
// Test code only.

#include "FakePhone.h"
#include "RealInput.h"
#include "XTestInput.h"
#include "VideoWindow.h"

#include <QEvent>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Controller;
class KeyMapOverlay;
class QTcpServer;

namespace KeyUiTest {

// What reached the video window through the overlay.
struct Forwarded {
    QEvent::Type type = QEvent::None;
    QPoint pos;
    Qt::MouseButton button = Qt::NoButton;
    int key = 0;
    QString text;
};

// A video window with a picture at `renderRect` (a QOpenGLWidget clearing
// to a colour under X, a painted widget otherwise) that receives the
// overlay's input. With a controller it hands mouse, wheel, key and
// focus-out events on as the video window does: positions moved into the
// picture, presses outside it dropped.
class FakeVideoWindow : public VideoWindow
{
    Q_OBJECT
public:
    explicit FakeVideoWindow(bool openGl, QWidget* parent = nullptr);
    ~FakeVideoWindow() override;

    void setPicture(const QRect& renderRect, const QSize& frameSize, const QColor& colour);
    QRect renderRect() const { return m_renderRect; }
    QWidget* picture() const { return m_picture; }
    void setController(Controller* controller);
    void setOverlay(KeyMapOverlay* overlay);

    QList<Forwarded> forwarded;
    int geometryUpdates = 0;

    void setDevice(Device*) override {}
    void onFrame(const AVFrame*) override {}
    QSize frameSize() const override { return m_frameSize; }
    void resetDisplay() override {}
    void clearInstance() override {}
    void repaintRender() override {}
    QRect videoGlobalRect() const override;
    void showFpsWidget(bool) override {}
    void switchAnchorWindow() override {}
    void updatePosition(bool, QSize) override {}
    void updateShowSize(const QSize&, bool) override {}
    void switchExpandingWindow() override {}
    VideoRender* renderWidget() const override { return nullptr; }

    void forwardMousePressEvent(QMouseEvent* event) override;
    void forwardMouseReleaseEvent(QMouseEvent* event) override;
    void forwardMouseDoubleClickEvent(QMouseEvent* event) override;
    void forwardMouseMoveEvent(QMouseEvent* event) override;
    void forwardWheelEvent(QWheelEvent* event) override;
    void forwardKeyPressEvent(QKeyEvent* event) override;
    void forwardKeyReleaseEvent(QKeyEvent* event) override;
    void forwardFocusOutEvent(QFocusEvent* event) override;
    void forwardInputMethodEvent(QInputMethodEvent* event) override;
    void forwardDropEvent(QDropEvent* event) override;
    void updateKeyboardGeometry(QString reason) override;

public slots:
    void mouseVideoPressEvent(QMouseEvent*, bool = false) override {}
    void mouseVideoMoveEvent(QMouseEvent*, bool = false) override {}
    void mouseVideoReleaseEvent(QMouseEvent*, bool = false) override {}
    void onSwitchFullScreen() override {}
    void updateFPS(uint, uint) override {}
    void showNetworkSpeed(long) override {}
    void showNetworkDelay(bool) override {}
    void showDecodeEveryFrameTime(float, int) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void mouse(QMouseEvent* event);

    QWidget* m_picture = nullptr;
    QRect m_renderRect;
    QSize m_frameSize{-1, -1};
    QPointer<Controller> m_controller;
    QPointer<KeyMapOverlay> m_overlay;
    Qt::MouseButtons m_sentPresses;
};

// A Controller whose control socket the phone simulator reads.
class SessionRig
{
public:
    SessionRig();
    ~SessionRig();
    bool start();
    Controller* controller() const { return m_controller.get(); }
    FakePhone* phone() const { return m_phone.get(); }
    // The touches that reached the phone since the last call, as
    // "down 0 1200,540" (pointer id, or "mouse" for the plain converter's).
    QStringList touches();
    QList<ControlRecord> take();

private:
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<FakePhone> m_phone;
    std::unique_ptr<Controller> m_controller;
    int m_taken = 0;
    int m_marker = 0;
};

// Answers every question and records every notice and question, the
// blocking ones (UserPrompt) and the others (the key map's notices).
class Prompts
{
public:
    Prompts();
    ~Prompts();
    // The answer to the next questions (1 confirm, 0 cancel).
    int answer = 1;
    // Runs while a question is "open", as a dialog's own event loop would.
    std::function<void()> whileOpen;
    QStringList asked;   // "type:text" of every UserPrompt
    QStringList notices; // the key map's notices that do not block
    void clear();
};

// Lets X events reach Qt and its answers reach X.
inline void settle(int ms = 100)
{
    RealInput::settle(ms);
}
// `import -window root` into the build folder; the path, or empty.
QString saveScreenshot(const QString& name);
QImage loadImage(const QString& path);
// The mean colour of a rectangle of an image.
QColor meanColour(const QImage& image, const QRect& area);

// The user key-map folder of a package at the default phone size.
QString userFolder(const QString& package);
// Writes a key map (JSON text, encrypted as the program writes them).
bool writeMap(const QString& package, const QString& name, const QByteArray& json);

} // namespace KeyUiTest
