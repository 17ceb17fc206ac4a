#pragma once
// Plays a local video file on its own thread: decodes the file's first video
// stream and emits every picture as an RGB32 QImage, then videoStop.
// Thread: run on the player's thread; the signals are emitted there and each
// image owns its pixels. Pacing: a fixed 15 ms per video packet.

#include <QImage>
#include <QString>
#include <QThread>

class VideoPlayer : public QThread
{
    Q_OBJECT
public:
    VideoPlayer();
    ~VideoPlayer() override;

    QString filePath;

signals:
    void sigCreateVideoFrame(QImage image);
    void videoStop();

protected:
    void run() override;

private:
    void play();
};
