/*
 * Puts test doubles around a real Controller so that input can be followed from the overlay to the
 * phone. Events the overlay hands on are first logged in `forwarded`; if a controller is set,
 * mouse and wheel positions are then moved into the picture and the event goes to it. SessionRig
 * owns the chain from that controller over a local socket to a simulated phone, and returns the
 * arriving records in batches. Prompts takes over the process-wide question and notice hooks while
 * it lives, and the free functions handle pictures and key-map files.
 */
#include "KeyUiTestSupport.h"

#include "Controller.h"
#include "KeyMap.h"
#include "KeyMapFile.h"
#include "KeyMapOverlay.h"
#include "UserPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWheelEvent>


namespace KeyUiTest {

namespace {

// Shows one flat colour through OpenGL. `colour` is read at paint time, so a new value shows only
// after the widget is updated.
class GlPicture : public QOpenGLWidget, protected QOpenGLFunctions
{
public:
    explicit GlPicture(QWidget* parent) : QOpenGLWidget(parent) {}
    QColor colour;

protected:
    // The GL functions have to be resolved here, where Qt has made the context current, before
    // paintGL may call them.
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override
    {
        glClearColor(colour.redF(), colour.greenF(), colour.blueF(), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

class PaintedPicture : public QWidget
{
public:
    explicit PaintedPicture(QWidget* parent) : QWidget(parent) {}
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

} // namespace

// ---- FakeVideoWindow -------------------------------------------------------------

FakeVideoWindow::FakeVideoWindow(bool openGl, QWidget* parent)
    : VideoWindow(parent)
{
    // Without this attribute Qt sends the widget no input method events.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    // Fills the area the picture leaves free with the palette's Window colour, set to black below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    if (openGl)
        m_picture = new GlPicture(this);
    else
        m_picture = new PaintedPicture(this);
    // The picture never takes input itself: the window does (the overlay
    // lies above it anyway).
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
}

FakeVideoWindow::~FakeVideoWindow() = default;

// The controller is not owned. The QPointer turns null when it is destroyed, after which events
// are only logged.
void FakeVideoWindow::setController(Controller* controller)
{
    m_controller = controller;
}

void FakeVideoWindow::setOverlay(KeyMapOverlay* overlay)
{
    m_overlay = overlay;
}

// `renderRect` is in window coordinates, while `frameSize` is the size of the video frame and may
// differ: a 1560x900 frame can be shown in a 780x450 rectangle. Both go to the controller with the
// events, so it can scale between them.
void FakeVideoWindow::setPicture(const QRect& renderRect, const QSize& frameSize, const QColor& colour)
{
    m_renderRect = renderRect;
    m_frameSize = frameSize;
    m_picture->setGeometry(renderRect);
    if (auto* gl = dynamic_cast<GlPicture*>(m_picture))
        gl->colour = colour;
    else if (auto* painted = dynamic_cast<PaintedPicture*>(m_picture))
        painted->colour = colour;
    m_picture->update();
    // The window itself did not move or resize here, so no Qt event would bring the overlay in
    // line with the new picture.
    updateKeyboardGeometry(QStringLiteral("setPicture"));
}

// The picture in screen coordinates, drawn in by 10 pixels on every side: 780x450 becomes 760x430.
QRect FakeVideoWindow::videoGlobalRect() const
{
    return QRect(mapToGlobal(m_renderRect.topLeft()), m_renderRect.size()).adjusted(10, 10, -10, -10);
}

// Counts the call even without an overlay. The overlay gets the whole window in screen
// coordinates, but the picture relative to the window.
void FakeVideoWindow::updateKeyboardGeometry(QString)
{
    ++geometryUpdates;
    if (m_overlay)
        m_overlay->setGeometryRect(QRect(mapToGlobal(QPoint(0, 0)), size()), m_renderRect);
}

void FakeVideoWindow::resizeEvent(QResizeEvent* event)
{
    VideoWindow::resizeEvent(event);
    updateKeyboardGeometry(QStringLiteral("resizeEvent"));
}

void FakeVideoWindow::moveEvent(QMoveEvent* event)
{
    VideoWindow::moveEvent(event);
    updateKeyboardGeometry(QStringLiteral("moveEvent"));
}

// Common path of the four mouse handlers. The log takes the event in window coordinates before any
// filtering, so it also holds events the controller does not get.
void FakeVideoWindow::mouse(QMouseEvent* event)
{
    Forwarded f;
    f.type = event->type();
    f.pos = event->pos();
    f.button = event->button();
    forwarded << f;
    if (!m_controller)
        return;
    // Presses and moves outside the picture stop here. A release is judged by its press instead:
    // if the press was sent on, the release follows wherever the pointer is now, or the controller
    // would be left with a button held down.
    const bool inside = m_renderRect.contains(event->pos());
    if (event->type() == QEvent::MouseButtonRelease) {
        if (!(m_sentPresses & event->button()))
            return;
        m_sentPresses &= ~Qt::MouseButtons(event->button());
    } else if (!inside) {
        return;
    } else if (event->type() != QEvent::MouseMove) {
        // Double clicks are noted as well as presses, since Qt sends a double click in place of
        // the second press and a release follows it.
        m_sentPresses |= event->button();
    }
    QPoint p = event->pos() - m_renderRect.topLeft();
    // A release may lie outside, so it is pulled to the nearest picture edge. With the picture at
    // x 10 and 780 wide, window x 900 becomes 890 and then 779.
    p.setX(qBound(0, p.x(), m_renderRect.width() - 1));
    p.setY(qBound(0, p.y(), m_renderRect.height() - 1));
    // Only the local position is replaced; the window and screen positions stay those of the
    // original event.
    QMouseEvent copy(event->type(), QPointF(p), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers());
    m_controller->onMouseEvent(&copy, m_frameSize, m_renderRect.size());
}

void FakeVideoWindow::forwardMousePressEvent(QMouseEvent* event) { mouse(event); }
void FakeVideoWindow::forwardMouseReleaseEvent(QMouseEvent* event) { mouse(event); }
void FakeVideoWindow::forwardMouseDoubleClickEvent(QMouseEvent* event) { mouse(event); }
void FakeVideoWindow::forwardMouseMoveEvent(QMouseEvent* event) { mouse(event); }

void FakeVideoWindow::forwardWheelEvent(QWheelEvent* event)
{
    Forwarded f;
    f.type = event->type();
    f.pos = event->position().toPoint();
    forwarded << f;
    // Wheel events outside the picture are dropped, so the position needs no clamping below.
    if (!m_controller || !m_renderRect.contains(f.pos))
        return;
    const QWheelEvent copy(QPointF(f.pos - m_renderRect.topLeft()), event->globalPosition(), event->pixelDelta(),
                           event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                           event->inverted());
    m_controller->onWheelEvent(&copy, m_frameSize, m_renderRect.size());
}

void FakeVideoWindow::forwardKeyPressEvent(QKeyEvent* event)
{
    Forwarded f;
    f.type = event->type();
    f.key = event->key();
    f.text = event->text();
    forwarded << f;
    if (m_controller)
        m_controller->onKeyEvent(event, m_frameSize, m_renderRect.size());
}

void FakeVideoWindow::forwardKeyReleaseEvent(QKeyEvent* event)
{
    Forwarded f;
    f.type = event->type();
    f.key = event->key();
    forwarded << f;
    if (m_controller)
        m_controller->onKeyEvent(event, m_frameSize, m_renderRect.size());
}

void FakeVideoWindow::forwardFocusOutEvent(QFocusEvent* event)
{
    Forwarded f;
    f.type = event->type();
    forwarded << f;
    if (m_controller)
        m_controller->onFocusOutEvent(event);
}

// Committed text is only logged; the controller gets no input method event, and no drop event
// either.
void FakeVideoWindow::forwardInputMethodEvent(QInputMethodEvent* event)
{
    Forwarded f;
    f.type = event->type();
    f.text = event->commitString();
    forwarded << f;
}

void FakeVideoWindow::forwardDropEvent(QDropEvent* event)
{
    Forwarded f;
    f.type = event->type();
    f.pos = event->pos();
    forwarded << f;
}

// ---- SessionRig --------------------------------------------------------------------

SessionRig::SessionRig() = default;

// The accepted sockets are children of the server, so it goes last, after the controller that uses
// one of them.
SessionRig::~SessionRig()
{
    m_controller.reset();
    m_phone.reset();
    m_server.reset();
}

// Returns false as soon as a step fails. Port 0 lets the system pick a free port, which the
// simulator is then told.
bool SessionRig::start()
{
    m_server = std::make_unique<QTcpServer>();
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    FakePhoneConfig c;
    c.port = m_server->serverPort();
    c.sendVideo = false;
    c.audio = FakePhoneConfig::Audio::None;
    c.heartbeatMs = 0;
    m_phone = std::make_unique<FakePhone>(c);
    if (!m_phone->start())
        return false;
    m_phone->connectNow();
    QList<QTcpSocket*> sockets;
    // The list outlives the single polls, so connections that arrive one by one add up until there
    // are three.
    const bool connected = FakePhone::waitUntil([&] {
        while (m_server->hasPendingConnections())
            sockets << m_server->nextPendingConnection();
        return sockets.size() == 3;
    }, 10000);
    if (!connected || !m_phone->waitForSession())
        return false;
    m_controller = std::make_unique<Controller>(QString());
    // The third connection accepted is the control socket; the order of connecting decides its
    // role.
    m_controller->setControlSocket(sockets.at(2));
    return true;
}

QList<ControlRecord> SessionRig::take()
{
    // A marker after everything sent so far: once it arrived, so did the rest.
    const QString marker = QString("viewScaleText \"%1\"").arg(++m_marker);
    m_controller->onViewScaleText(QString::number(m_marker));
    // The number in the marker grows with each call, so a marker left from an earlier call cannot
    // end the wait.
    FakePhone::waitUntil([&] {
        const QStringList s = m_phone->recordStrings();
        return !s.isEmpty() && s.last() == marker;
    }, 5000);
    QList<ControlRecord> records;
    const QList<ControlRecord> all = m_phone->records();
    // `m_taken` is an index into the phone's full record list. Markers are left out of the result
    // but counted in the index, so the next call starts behind them.
    for (int i = m_taken; i < all.size(); ++i) {
        if (all.at(i).type != ControlRecord::ViewScaleText)
            records << all.at(i);
    }
    m_taken = all.size();
    return records;
}

// Uses up the whole batch: records of other types that take() returns here are gone for a later
// take().
QStringList SessionRig::touches()
{
    static const char* actions[] = {"down", "up", "move"};
    QStringList lines;
    for (const ControlRecord& r : take()) {
        if (r.type != ControlRecord::InjectTouch)
            continue;
        // A pointer id with all bits set stands for the mouse; other ids are printed as numbers.
        const QString id = r.pointerId == ~quint64(0) ? QStringLiteral("mouse") : QString::number(r.pointerId);
        lines << QString("%1 %2 %3,%4").arg(actions[qBound(0, r.action, 2)]).arg(id).arg(r.x).arg(r.y);
    }
    return lines;
}

// ---- Prompts ---------------------------------------------------------------------

Prompts::Prompts()
{
    UserPrompt::setHandler([this](int type, const QString& text) {
        asked << QString("%1:%2").arg(type).arg(text);
        if (whileOpen) {
            // One question at a time, as a modal dialog would.
            auto open = std::move(whileOpen);
            // Cleared before the call, so a question raised inside `open` does not run it again. A
            // moved-from std::function is not guaranteed to be empty.
            whileOpen = nullptr;
            open();
        }
        // Questions of type 1 get 1 whatever `answer` says; other types get `answer`.
        return type == 1 ? 1 : answer;
    });
    KeyMap::setNoticeHook([this](const QString& text) { notices << text; });
}

// Both hooks captured `this`, so they must be removed before the object is gone.
Prompts::~Prompts()
{
    UserPrompt::setHandler(nullptr);
    KeyMap::setNoticeHook(nullptr);
}

void Prompts::clear()
{
    asked.clear();
    notices.clear();
}

// ---- files and pictures ------------------------------------------------------------

QString saveScreenshot(const QString& name)
{
    return RealInput::saveScreenshot(QDir(QStringLiteral(QVX_ARTIFACT_DIR)).filePath(name + QStringLiteral(".png")));
}

QImage loadImage(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// The area is clipped to the image first. If nothing is left, as with an image that failed to
// load, the result is an invalid QColor. Channel means are cut to whole numbers: 10 and 13 give
// 11.
QColor meanColour(const QImage& image, const QRect& area)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        for (int x = a.left(); x <= a.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    if (n == 0)
        return QColor();
    return QColor(int(r / n), int(g / n), int(b / n));
}

// Ends in a slash, so callers append the file name directly.
QString userFolder(const QString& package)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap/1080_2340/" + package + "/";
}

bool writeMap(const QString& package, const QString& name, const QByteArray& json)
{
    return KeyMapFile::write(userFolder(package) + name, json);
}

} // namespace KeyUiTest
