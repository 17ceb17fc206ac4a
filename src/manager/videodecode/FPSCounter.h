#pragma once
// Counts the frames the frame buffer hands to the screen and the frames that
// were overwritten before the screen took them; publishes both once a second.
// Thread: lives on the thread that created it (the GUI thread), where its timer
// fires and updateFPS is emitted. addRenderedFrames (GUI thread) and
// addSkippedFrames (decode thread) may be called from other threads.
// Units: frames per 1000 ms period.

#include <QObject>
#include <atomic>

class FPSCounter : public QObject
{
    Q_OBJECT
public:
    explicit FPSCounter(QObject* parent = nullptr);
    ~FPSCounter() override;

    void start();
    void stop();
    bool isStarted() const;

    void addRenderedFrames();
    void addSkippedFrames();

signals:
    // Rendered and skipped counts of the last full second.
    void updateFPS(uint fps, uint skip);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timerId = 0;
    quint32 m_renderedLastSecond = 0;
    quint32 m_skippedLastSecond = 0;
    std::atomic<quint32> m_rendered{0};
    std::atomic<quint32> m_skipped{0};
};
