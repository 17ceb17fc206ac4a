#pragma once
// Stand-ins and set-up shared by the session-object tests: a video window
// that counts the frames it is handed and records every call, a key-map
// overlay, choice store and converter that record what the session asks of
// them, an answerer for the session's questions and notices, a log catcher,
// and the fake bridge and fake phone set up for each of the four roads.
// Test code only; GUI thread.

#include "Device.h"
#include "FakeAdb.h"
#include "FakePhone.h"
#include "TestSupport.h"
#include "KeyMapChoiceStore.h"
#include "KeyMapConverter.h"
#include "KeyMapOverlay.h"
#include "VideoWindow.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

// What the stand-ins were asked, in order, across all of them.
namespace CallLog {
QStringList& entries();
void add(const QString& entry);
void clear();
} // namespace CallLog

class TestVideoWindow : public VideoWindow
{
    Q_OBJECT
public:
    explicit TestVideoWindow(QWidget* parent = nullptr);

    struct Frame {
        qint64 pts = 0;
        QSize size;
    };
    QList<Frame> frames;
    QPointer<Device> device;
    QSize lastFrameSize{-1, -1};
    int fpsUpdates = 0;
    int resetDisplays = 0;
    QRect globalRect{100, 100, 300, 500};

    void setDevice(Device* d) override;
    void onFrame(const AVFrame* frame) override;
    QSize frameSize() const override { return lastFrameSize; }
    void resetDisplay() override;
    void clearInstance() override { CallLog::add("window clearInstance"); }
    void repaintRender() override { CallLog::add("window repaintRender"); }
    QRect videoGlobalRect() const override;
    void showFpsWidget(bool show) override { CallLog::add(QString("window showFpsWidget %1").arg(show)); }
    void switchAnchorWindow() override { CallLog::add("window switchAnchorWindow"); }
    void updatePosition(bool resize, QSize size) override;
    void updateShowSize(const QSize& size, bool force) override;
    void switchExpandingWindow() override { CallLog::add("window switchExpandingWindow"); }
    VideoRender* renderWidget() const override { return nullptr; }

public slots:
    void mouseVideoPressEvent(QMouseEvent*, bool isMoveByself) override;
    void mouseVideoMoveEvent(QMouseEvent*, bool isMoveByself) override;
    void mouseVideoReleaseEvent(QMouseEvent*, bool isMoveByself) override;
    void onSwitchFullScreen() override { CallLog::add("window onSwitchFullScreen"); }
    void updateFPS(uint, uint) override { ++fpsUpdates; }
    void showNetworkSpeed(long) override {}
    void showNetworkDelay(bool isDelay) override { CallLog::add(QString("window showNetworkDelay %1").arg(isDelay)); }
    void showDecodeEveryFrameTime(float, int) override {}
};

class TestOverlay : public KeyMapOverlay
{
    Q_OBJECT
public:
    explicit TestOverlay(QWidget* parent = nullptr) : KeyMapOverlay(parent) {}
    QPointer<QWidget> videoForm;
    void setVideoForm(QWidget* form) override { videoForm = form; }
    void hideFrameLayout() override { CallLog::add("overlay hideFrameLayout"); }
};

// Keyed as the real store: the package, with "/large" while the phone's
// screen is expanded.
class TestChoiceStore : public KeyMapChoiceStore
{
public:
    QMap<QString, QString> choices; // key -> chosen map ("" is a choice too)
    int initThreadCalls = 0;
    bool contains(QString packageName) override { return choices.contains(key(packageName)); }
    QString getSelectedName(QString packageName) override { return choices.value(key(packageName)); }
    void initThread() override { ++initThreadCalls; }
    static QString key(const QString& packageName);
};

// Records what the Controller asks of the key-map converter.
class TestConverter : public KeyMapConverter
{
    Q_OBJECT
public:
    using KeyMapConverter::KeyMapConverter;
    ~TestConverter() override;
    void initKeyMap(const QString& package, const QString& name, QWidget* videoForm, bool editMode, Device* device,
                    bool showTip, bool hideCursor) override;
    void loadKeyMap(const QString& json) override { CallLog::add("converter json " + json); }
    void saveMouseMode() override { CallLog::add("converter saveMouseMode"); }
    bool switchGameMap(bool normal) override;
    void setKeyWidgetTransparency(int p) override { CallLog::add(QString("converter alpha %1").arg(p)); }
    void hideKeyWidget(bool h) override { CallLog::add(QString("converter hide %1").arg(h)); }
    void setMouseSensitivity(int v) override { CallLog::add(QString("converter sens %1").arg(v)); }
    bool isCurrentCustomKeymap() override { return true; }
};

// Installs factories for the window, overlay, store and converter that log
// their use; the last window and store made are kept here.
struct Doubles {
    static void install();
    static void uninstall();
    static QPointer<TestVideoWindow>& window();
    static TestChoiceStore*& store();
};

// Answers the session's questions and notices: records each, answers from
// the queue (then with `fallback`).
namespace Prompts {
struct Asked {
    int type = 0;
    QString text;
};
void install(int fallback = 0);
void uninstall();
QList<Asked>& asked();
QList<int>& answers();
} // namespace Prompts

// One fake phone and the bridge rules of a road.
class Rig
{
public:
    enum class Road { Activity, Forward, PushedJar, Wireless };

    // dir: folder of the fake bridge's files (its environment is exported
    // once per process, before the first bridge command).
    explicit Rig(FakeAdb* adb);
    ~Rig();

    static QString roadName(Road road);
    static FakePhoneConfig::Road phoneRoad(Road road);

    // Starts the phone and writes the bridge rules; extra rules go first.
    bool start(Road road, FakePhoneConfig config = FakePhoneConfig(), const QList<FakeAdbRule>& extra = {});
    // Writes this road's bridge rules again (several rigs sharing a bridge).
    bool applyRules();
    Device::DeviceParams params() const;
    FakePhone* phone() const { return m_phone.get(); }
    Road road() const { return m_road; }
    quint16 port() const { return m_port; }
    QString serial() const { return m_road == Road::Wireless ? QString() : QStringLiteral("S1"); }
    // Wireless: connects the phone once the session listens.
    bool connectWirelessWhenListening(Device* device, int timeoutMs = 10000);
    // The window title the road gives: "Zidudar Controller" or the header's name.
    QString expectedTitle() const;

private:
    FakeAdb* m_adb;
    std::unique_ptr<FakePhone> m_phone;
    Road m_road = Road::Activity;
    quint16 m_port = 0;
    QList<FakeAdbRule> m_extra;
};

FakeAdbRule adbRule(const QString& command, int exitCode = 0, const QString& err = QString());

// What ffprobe (the FFmpeg command line, not the program's code) reads of
// a recording.
struct ProbedRecording {
    bool ok = false;
    QString error;
    QString format;       // e.g. "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm"
    double duration = 0;  // seconds
    int videoFrames = 0;
    bool hasAudio = false;
    static ProbedRecording of(const QString& file);
};

// /proc/self figures for the soak.
struct ProcessFigures {
    int threads = 0;
    int fds = 0;
    qint64 rssKiB = 0;
    static ProcessFigures now();
};
