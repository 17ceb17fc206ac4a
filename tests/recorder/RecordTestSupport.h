#pragma once
// Helpers of the recorder tests: marker media made with the ffmpeg command
// line and the test's own signal code, a session stand-in that feeds the
// real video road and the real audio socket in real time, and readers of a
// recorded file (ffprobe for the container's view, FFmpeg's libraries for
// decoded pictures and sound). Test and benchmark code only; nothing here
// uses the recorder's own code.

#include "AudioSocket.h"
#include "AudioTestSupport.h"
#include "RoadHarness.h"
#include "VideoFixture.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace RecordTest {

// The marker: every second at 0.5 s, 1.5 s, ... the top quarter of the
// picture turns white for kFlashFrames source frames and a loud 2 kHz tone of 60 ms
// starts in the sound; between them the picture moves (testsrc2) and a quiet
// 300 Hz tone plays, so no stretch of sound is silence.
constexpr double kMarkerPeriod = 1.0;
constexpr double kMarkerOffset = 0.5;
constexpr double kBeepSeconds = 0.06;
constexpr int kFlashFrames = 3;
double markerTime(int k); // time of the k-th marker, seconds

// Runs a program; true when it ran and exited with 0. stdout in *out.
bool runTool(const QString& program, const QStringList& args, QByteArray* out, QString* error,
             int timeoutMs = 120000);

// Raw Annex-B H.264 of `frames` frames at fps with the marker flashes, no
// B-frames, a key frame every fps frames. frames should be a whole number of
// seconds, so the stream loops without breaking the marker rhythm.
bool makeMarkerStream(const QString& path, int width, int height, int fps, int frames, QString* error);

// Interleaved s16 stereo of `seconds` at rate with the marker beeps, each
// `shiftSamples` earlier than its time (to make up for an encoder's delay).
QByteArray markerPcm(int rate, double seconds, int shiftSamples = 0);

// The sound encoded as ADTS AAC by the ffmpeg command line, one frame each.
QList<QByteArray> encodeAdts(const QByteArray& pcm, int rate, QString* error);

// The phone side of a session for the recorder: the real video road
// (socket, stream reader, decoder, frame buffer) and the real audio socket
// on its own thread, both fed from one clock as the phone sends: picture
// frame i at i / fps, each sound chunk once its last sample is due. The
// sending runs on a thread of its own, so the test thread may block (as the
// GUI thread does while a recorder opens) without holding the phone back.
class SessionFeeder
{
public:
    enum class Sound { None, Pcm, Aac };

    SessionFeeder();
    ~SessionFeeder();

    // Sound::None makes no audio socket at all. `seconds`: how much sound to
    // prepare (the feed ends with it).
    bool start(const VideoFixture::Stream& stream, int fps, Sound sound, double seconds, QString* error);
    // The phone sends no sound from `from` to `to` seconds (call before start).
    void pauseSound(double from, double to)
    {
        m_pauseFrom = from;
        m_pauseTo = to;
    }
    // Runs the test thread's events until `untilSeconds` on the feed's clock.
    void feedUntil(double untilSeconds);
    // Seconds since the feed began.
    double now() const;
    // Waits until the frame buffer holds a decoded frame.
    bool waitFirstFrame(int timeoutMs = 5000);
    // Ends the feed and the road, frame buffer included: only once no
    // recorder uses them.
    void stop();

    VideoBuffer* buffer() { return &m_road->buffer; }
    AudioSocket* audioSocket() const { return m_sound; }
    int framesSent() const { return m_nextVideo.load(); }

private:
    bool setUp(QString* error);
    void feedOnce();
    void tearDown();

    VideoFixture::Stream m_stream;
    int m_fps = 30;
    Sound m_soundKind = Sound::None;
    int m_rate = 48000;
    double m_seconds = 0;
    double m_pauseFrom = -1;
    double m_pauseTo = -1;
    QByteArray m_pcm;
    QList<QByteArray> m_adts;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_startNs{-1};
    std::atomic<int> m_nextVideo{0};
    int m_nextAudio = 0;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_state{0}; // 0 starting, 1 running, 2 failed
    QString m_error;
    std::unique_ptr<QThread> m_phoneThread;
    // Made and used on the phone thread only.
    std::unique_ptr<RoadHarness> m_road;
    std::unique_ptr<QTcpServer> m_audioServer;
    QTcpSocket* m_audioPeer = nullptr;
    QThread m_audioThread;
    AudioSocket* m_sound = nullptr;
    std::shared_ptr<CaptureAudioBackend> m_backend;
};

// ---- reading a recorded file

struct ProbedStream {
    QString type; // "video" / "audio"
    QString codec;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    QString pixelFormat;
    int packets = 0;
    int decodedFrames = -1; // nb_read_frames
    double firstTime = 0;   // earliest packet pts, seconds
    double endTime = 0;     // latest packet pts + duration, seconds
    double duration() const { return endTime - firstTime; }
    bool dtsRising = true;  // every packet's dts above the one before
};

struct Probe {
    bool ok = false;
    QString error;
    QString comment;
    double formatDuration = 0;
    QList<ProbedStream> streams;
    const ProbedStream* stream(const QString& type) const;
};

// ffprobe over the whole file (packets, decoded frame counts, tags).
Probe probe(const QString& file);

// Decodes the whole file with `ffmpeg -v error ... -f null -`: the error text, empty for a clean file.
QString decodeErrors(const QString& file);

struct VideoFrameInfo {
    double time = 0;     // seconds
    double topLuma = 0;  // mean luma of the top 15 % of the picture
    int width = 0;
    int height = 0;
};

struct FileReadout {
    bool ok = false;
    QString error;
    QList<VideoFrameInfo> video;
    QList<double> beepOnsets; // seconds, where the loud tone starts
    double audioStart = 0;    // time of the first decoded sample
    qint64 audioSamples = 0;
    int audioRate = 0;
};

// Decodes every picture and the sound; pictures as luma means, sound as the
// onsets of the marker beeps.
FileReadout readFile(const QString& file);

// A decoded frame as RGB32 (through FFmpeg's own padded buffer: the scaler
// may write a little past the end of a row).
QImage frameToImage(const AVFrame* frame);

// The decoded picture nearest to `seconds`, as RGB32.
QImage pictureAt(const QString& file, double seconds, QString* error);

// Times at which a flash begins (top luma rising over the threshold).
QList<double> flashOnsets(const QList<VideoFrameInfo>& frames, double threshold = 200);

// Two pictures of the same size compared in cells of `cell` pixels: for
// every cell that is of one colour in `expected`, how far the mean of the
// cell's middle in `actual` is from that colour, per channel; the largest.
// Cells across an edge are left out, since every scaler blurs edges.
double largestCellDifference(const QImage& actual, const QImage& expected, int cell);

} // namespace RecordTest
