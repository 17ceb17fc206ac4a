#pragma once
// The video decoder of one session: decodes each packet the stream's
// consumer thread pushes into the frame buffer and keeps decode-time figures
// for the bit-rate back-off.
// Threads: open/close on the stream reader thread (before the first and after
// the last packet), push on the consumer thread only; averageDecodeTime is read
// and cleared by the GUI thread. Owns its codec context; not the buffer.
// Units: decode times in milliseconds.

#include "FfmpegPtr.h"
#include <QObject>
#include <atomic>

struct AVCodec;
struct AVCodecContext;
struct AVPacket;
class VideoBuffer;

class VideoDecoder : public QObject
{
    Q_OBJECT
public:
    // Pushes per statistics window.
    static constexpr int kStatsWindow = 100;

    explicit VideoDecoder(VideoBuffer* buffer, QObject* parent = nullptr);
    ~VideoDecoder() override;

    bool open(const AVCodec* codec);
    void close();
    void interrupt();
    // Decodes one packet; every frame it yields goes to the buffer at once.
    // Virtual so a test can watch what the stream hands over.
    virtual bool push(const AVPacket* packet);

    // Average push time of the last full window; Device reads and zeroes it.
    std::atomic<float> averageDecodeTime{0.0f};

    // Test seam: every push takes this much longer, as on a slow PC (ms;
    // counted as decode time). Set from any thread.
    void setInjectedDelayMs(int ms) { m_injectedDelayMs = ms; }

signals:
    void onNewFrame();
    void onDecodeFrameTimeChange(float time, int castTime);

private:
    void countPushTime(int ms);

    VideoBuffer* m_buffer;
    std::atomic<int> m_injectedDelayMs{0};
    AVCodecContextPtr m_codecCtx;
    bool m_isOpen = false;
};
