#pragma once
// VideoRecorder: records one mirroring session to a file, the picture as
// H.264 and the sound as AAC, in MP4, Matroska or AVI by the file suffix,
// with an optional watermark. One recorder per recording.
//
// Use (GUI thread): construct with the file name; setFrameSize with the
// size of the frame buffer's rendering frame (renderedFrameSize reads it
// under the frame lock and is invalid before the first frame); set
// audioSocket (may stay null), videoBuffer and renderWidget; open; then
// startRecorder, which starts the encode loop on the recorder's own thread.
// To stop: stopAndClose, which ends the loop, waits a bounded time and then
// writes the trailer; a recorder that does not end in time closes its file
// and deletes itself once its loop ends. The loop also ends by itself when
// SettingConfig::isRecording is cleared.
//
// The loop: a constant-rate picture stream of the "FPSIndex" rate, frame n
// stamped n in the encoder's time base (1/fps) and due once the recording's
// clock reaches n / fps (RecordPacer). Before the first sound and without
// sound the clock is the wall clock since the loop began; while sound is
// recorded it is the sound's clock, read through the wall clock (the sound
// encoded so far, at the soonest it arrived), so pictures are taken evenly
// and stay with the sound. Each due frame takes the newest picture (a
// reference to the frame buffer's rendering frame while sound is recorded or
// awaited, the newest of the frame buffer's copies without sound, or the
// renderer's grabbed picture when "VideoContent" asks for the shown
// picture); when there is no new picture the last one is encoded again. A
// recorder that falls behind its clock skips frame numbers. Sound is taken
// from the audio socket's record queue and cut into the encoder's frames;
// its first half second fixes where the sound begins, and the track is
// filled with silence from the start of the picture to there and over any
// pause in the sound. Without any sound for 5 s the recording goes on as
// picture only. At the end both
// encoders are drained, so the last frames and sound reach the file; every
// packet is rescaled from its encoder's time base to its stream's before
// it is written.
//
// Threads: construction, open, startRecorder, stopAndClose, close and the
// destructor on the GUI thread; run and everything it calls on the
// recorder's thread. The frame buffer's frame lock is held only around
// taking the rendering frame and reading its size; the frame buffer's and
// the audio socket's record locks only inside their take calls.
// Ownership: owns the output context, both encoders and the three filter
// graphs; never the audio socket, the frame buffer or the renderer.
// Units: sizes in pixels; time stamps in the encoders' time bases (video
// 1/fps, sound 1/sample rate); times in ms unless named otherwise.

#include "FfmpegPtr.h"
#include "PciGraphicsAdapters.h"
#include "RecordImageConvert.h"
#include "RecordPacer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <vector>
#include <cstdarg>
#include <functional>

class AudioSocket;
class VideoBuffer;

struct AVFilterContext;

class VideoRecorder : public QThread
{
    Q_OBJECT
public:
    // One encoder with what feeds it.
    struct Encoder {
        AVCodecContextPtr codecContext;
        const AVCodec* codec = nullptr;
        AVStream* stream = nullptr; // owned by the output context
        AVFramePtr frame;           // the encoder's input frame, reused
        AVPacketPtr packet;         // reused
        SwsContextPtr swsContext;   // video: scaler into the encoder's size and format
        SwrContextPtr swrContext;   // sound: converter into the encoder's sample format
        int frameCount = 0;         // frames sent so far (video: the next frame's number)
        QMutex lock;                // held while this side is set up or released
    };

    // One filter graph from a buffer source "in" to a buffer sink "out",
    // built for one frame size and pixel format.
    struct VideoFilter {
        AVFilterContext* sink = nullptr;   // owned by the graph
        AVFilterContext* source = nullptr; // owned by the graph
        AVFilterGraphPtr graph;
        bool built = false;
        int width = 0;
        int height = 0;
        int format = -1; // AVPixelFormat of the frames it takes
        QString description; // the text it was built from
    };

    // What the loop did, for the log and for measurements. Read from any thread.
    struct Stats {
        std::atomic<int> videoFrames{0};    // frames sent to the video encoder
        std::atomic<int> newPictures{0};    // of which carried a picture not sent before
        std::atomic<int> droppedPictures{0}; // queued pictures given up unencoded
        std::atomic<int> skippedFrames{0};  // frame numbers jumped over (recorder behind)
        std::atomic<int> videoPackets{0};   // video packets written
        std::atomic<int> audioFrames{0};    // sound frames sent to the audio encoder
        std::atomic<int> audioPackets{0};   // sound packets written
        std::atomic<qint64> audioSamples{0}; // samples sent to the audio encoder
        std::atomic<qint64> audioStartSample{-1}; // stamp of the first sound, -1 before it
    };

    // How long stopAndClose waits for the loop before it leaves the recorder
    // to close itself.
    static constexpr int kStopWaitMs = 3000;
    // After this many empty 50-ms waits for the first sound the recording
    // goes on without sound.
    static constexpr int kAudioWaitLimit = 100;
    static constexpr int kAudioWaitMs = 50;

    VideoRecorder(const QString& fileName, QObject* parent = nullptr);
    ~VideoRecorder() override;

    // The size of the frame buffer's rendering frame, read under its frame
    // lock; invalid while no frame has been rendered (or without a buffer).
    static QSize renderedFrameSize(VideoBuffer* buffer);

    void setFrameSize(const QSize& size);
    // Muxer, encoders, streams, file and header. The argument is not used.
    // False (with a log line) when anything fails; nothing is left open then.
    bool open(const AVCodec* codec);
    // Allocates the encoder frames and starts the loop; only after open.
    bool startRecorder();
    // Ends the loop (interruption), waits up to waitMs, then close(): true,
    // and the caller deletes the recorder. False when the loop did not end
    // in time: logged; the recorder closes its file and deletes itself when
    // the loop ends, so the caller only forgets it.
    bool stopAndClose(int waitMs = kStopWaitMs);
    // Writes the trailer (when the header was written) and closes the file.
    // Only once the loop has ended.
    void close();

    // One video slot: encodes the picture for the next due frame (the
    // pacer's number already stored in the video frameCount). False when
    // nothing could be sent.
    bool encodeVideoPacket();
    // One audio slot: takes the oldest queued sound and encodes the whole
    // frames it completes. True when sound was taken.
    bool encodeAudioPacket();
    int initAudioFrame();
    void freeEncoder(Encoder& encoder);
    static QString avErrorString(int code);

    bool initVideoPara(bool hardware);
    bool initAudioPara();
    int recordLongSide();
    static void avLogCallback(void* avcl, int level, const char* fmt, va_list vl);

    // ---- picture filters
    // Builds the graph for the frame unless it is built already.
    static bool initFilter(VideoFilter& filter, AVFrame* frame, const QString& description);
    // Runs the frame through a built graph in place: 1 on success or when
    // the graph is not built, 0 on failure (the frame may then be empty).
    static int revertFrame(VideoFilter& filter, AVFrame* frame);
    static void freeFilter(VideoFilter& filter);
    // Frees the filter when the frame's size or pixel format is not the one
    // it was built for.
    static void applyRebuildRule(VideoFilter& filter, const AVFrame* frame);
    // The rotation step for the current rotation mode.
    void rotationFrame(AVFrame* frame);
    // The watermark step.
    void watermarkFrame(AVFrame* frame);
    // Reads "record_logo", copies the resource picture to the watermark
    // file when it is missing, and sets the escaped path.
    void initRecordLogo();

    // ---- for tests: the adapters the encoder choice looks at (empty probe:
    // the PC's own); the same as Utils::setGraphicsAdapterProbe.
    using AdapterProbe = std::function<QList<PciGraphicsAdapters::Adapter>()>;
    static void setAdapterProbe(AdapterProbe probe);

    // ---- read-only state
    QString fileName() const { return m_fileName; }
    int containerType() const { return m_containerType; }
    bool isPortraitRecord() const { return m_isPortraitRecord; }
    int rotationMode() const { return m_rotationMode; }
    bool useQsv() const { return m_useQsv; }
    bool useAmf() const { return m_useAmf; }
    bool isRecordLogo() const { return m_isRecordLogo; }
    QString logoPath() const { return m_logoPath; }
    bool videoContentOff() const { return m_videoContentOff; }
    // The opened encoders (null before open and after the loop).
    const AVCodecContext* videoCodecContext() const { return m_videoEncoder.codecContext.get(); }
    const AVCodecContext* audioCodecContext() const { return m_audioEncoder.codecContext.get(); }
    const Stats& stats() const { return m_stats; }
    // Filter graphs for the tests of the rotation step.
    const VideoFilter& transposeFilter() const { return m_transposeFilter; }
    const VideoFilter& spinFilter() const { return m_spinFilter; }
    const VideoFilter& watermarkFilter() const { return m_watermarkFilter; }
    // For the tests of the rotation step without a recording: the
    // recording's size and orientation as open would set them.
    void setRecordGeometry(const QSize& size, int rotationMode, bool isPortraitRecord);

    // Set by the session before open.
    AudioSocket* audioSocket = nullptr;
    VideoBuffer* videoBuffer = nullptr;
    QPointer<QWidget> renderWidget;

protected:
    void run() override;

private:
    enum class Source { Renderer, Queue, Buffer };
    struct Picture {
        AVFramePtr frame; // null: no picture
        bool isNew = false;
    };

    Picture takePicture();
    Picture takeQueuedPicture();
    Picture takeBufferPicture();
    Picture takeRendererPicture();
    // Filters and scales a picture for frame number pts into the encoder
    // frame; false when it cannot (the encoder frame then still holds the
    // last picture).
    bool preparePicture(AVFrame* frame, qint64 pts);
    bool sendVideoFrame(qint64 pts);
    // Sends one frame (or null to drain) and writes every packet it yields.
    bool sendAndWrite(Encoder& encoder, AVFrame* frame, bool video);
    bool writePacket(Encoder& encoder, AVPacket* packet, bool video);
    void runFilterStep(VideoFilter& filter, AVFrame* frame, const QString& description, const char* failedRun);
    // Sends the encoder frame's first `samples` samples of sound.
    bool sendAudioFrame(int samples);
    void drainEncoders();
    void countAudioWait();
    void followSoundClock(int sampleRate);
    // Stamps the first sound and encodes what was held for it.
    void anchorSound();
    void convertSound(const uint8_t* input, int samples);
    void addSilence(qint64 samples);
    qint64 elapsedUs() const;
    qint64 audioPosition() const; // samples, from the first sound's stamp on
    void releaseAfterLoop();
    void resetOutput();
    bool openVideoEncoder(const AVCodec* codec, bool hardware);
    QList<PciGraphicsAdapters::Adapter> graphicsAdapters() const;

    QString m_fileName;
    AVOutputFormatContextPtr m_formatContext;
    bool m_headerWritten = false;
    QSize m_frameSize{-1, -1};
    int m_containerType = 0;
    Encoder m_videoEncoder;
    Encoder m_audioEncoder;
    VideoFilter m_transposeFilter;
    VideoFilter m_spinFilter;
    VideoFilter m_watermarkFilter;
    bool m_isPortraitRecord = false;
    bool m_isPortraitFrame = false;
    int m_scaleWidth = 0;
    int m_scaleHeight = 0;
    int m_scaleFormat = -1;
    int m_rotationMode = 0;
    bool m_videoContentOff = true;
    bool m_useAmf = false;
    bool m_useQsv = false;
    bool m_isRecordLogo = true;
    QString m_logoPath;
    int m_audioWaitCount = 0;

    // Loop state (recorder thread).
    QSize m_recordSize;
    RecordPacer m_pacer;
    QElapsedTimer m_clock;
    qint64 m_nextAudioWaitUs = 0;
    bool m_audioStarted = false;
    qint64 m_audioStart = 0;   // stamp of the first sound, samples
    int m_audioFilled = 0;     // samples waiting in the audio encoder frame
    qint64 m_audioSamplesSent = 0;
    struct PendingSound {
        QByteArray pcm;        // s16 stereo
        qint64 arrived;        // samples of the recording's clock when it was taken
        qint64 samplesThrough; // samples held up to and with it
    };
    std::vector<PendingSound> m_pendingSound;
    qint64 m_pendingSamples = 0;
    qint64 m_soundOffsetUs = 0;   // sound position minus wall clock, as followed
    qint64 m_soundOffsetAtUs = 0; // when it was last followed
    bool m_hasSoundOffset = false;
    bool m_hasPicture = false; // the encoder frame holds a picture
    qint64 m_lastSourcePts = 0;
    bool m_hasLastSourcePts = false;
    qint64 m_lastImageKey = 0;
    RecordImageConvert m_imageConvert;
    // The renderer as the recorder thread may use it: cleared under the lock
    // when the widget goes.
    QMutex m_renderLock;
    QWidget* m_render = nullptr;
    bool m_closed = false;
    bool m_selfDelete = false;
    Stats m_stats;
};
