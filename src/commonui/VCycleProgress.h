#pragma once

#include <QLabel>
#include <QPixmap>

// Loading spinner: turns its 32 x 32 image by 5 degrees per tick of its own
// coarse timer. Once the angle passed minLoops whole turns it emits
// runMinLoopsEnough() on every tick. Thread: GUI only.
class VCycleProgress : public QLabel
{
    Q_OBJECT
public:
    explicit VCycleProgress(QWidget* parent);

    void start(int intervalMs);
    void stop();
    double angle() const { return m_angle; }
    bool isRunning() const { return m_timerId != 0; }

signals:
    void runMinLoopsEnough();

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_timerId = 0;
    int m_minLoops = 3;
    QPixmap m_image;
    double m_angle = 0.0;
};
