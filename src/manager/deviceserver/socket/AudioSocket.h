#pragma once
// AudioSocket: the phone's sound connection. Cuts the stream into chunks of
// interleaved signed 16-bit stereo (raw PCM in quick mode, ADTS AAC decoded
// otherwise), drops long silence, equalizes quick-mode chunks, queues a copy
// for the recorder while recording with sound, and plays the chunks on a
// consume thread of its own that drops chunks when playback falls behind.
//
// Threads:
//  - socket thread (the thread the object lives on): onReadyRead, quitNotify,
//    closeConnect, setSampleRate, decoding, the silence rule, the equalizer;
//  - consume thread (owned): consumePcmData, playPCM and every use of the
//    sound output (created, restarted, written and destroyed there only);
//  - any thread: takeRecordAudio, clearRecordAudio.
// Locks: the play lock guards the play list; the record lock guards the
// record list and is only ever taken inside the play lock or alone.
// Ownership: owns the consume thread and worker, the decoder, the equalizer,
// the queued items and the dump file. Items from takeRecordAudio() belong to
// the caller (data freed with av_free, item with delete). The record list
// holds at most kMaxRecordItems copies; a recorder that falls further behind
// loses the oldest sound, not the PC's memory.
// Units: sample rates in Hz; sizes in bytes; quick-mode chunks of 4096 bytes
// (1024 stereo sample frames).

#include "CatchUpDropper.h"
#include "SilenceRunGate.h"

#include <QList>
#include <QTcpSocket>

#include <atomic>
#include <memory>
#include <mutex>

class AacDecoder;
class AudioFilterUtil;
class AudioOutputBackend;
class AudioOutputSink;
class QFile;
class QThread;

class AudioSocket : public QTcpSocket
{
    Q_OBJECT
public:
    // One chunk of sound; its data always comes from av_malloc, whether
    // read raw or decoded, so one rule frees every item.
    struct PcmItem
    {
        char* data = nullptr;
        int size = 0;
        bool lowVoice = false;
    };

    static constexpr int kQuickModeRate = 48000;
    static constexpr int kAacRate = 44100;
    static constexpr int kChunkSize = 4096;
    static constexpr int kAdtsHeaderSize = 7;
    // Record copies kept for a recorder that does not take them (about a
    // minute of sound at 48 kHz); beyond it the oldest copy goes.
    static constexpr int kMaxRecordItems = 60 * kQuickModeRate / (kChunkSize / 4) + 1;
    // The debug dump of the received sound stops growing here (about 23
    // minutes of 48 kHz stereo): the phone itself can switch debug mode on,
    // so what it sends must not fill the user's disk.
    static constexpr qint64 kMaxDumpBytes = qint64(256) << 20;

    // `backend` is the sound output to play through; null means the
    // platform's (QAudioOutput).
    explicit AudioSocket(QObject* parent = nullptr,
                         std::shared_ptr<AudioOutputBackend> backend = nullptr);
    ~AudioSocket() override;

    // Lowers the debug dump's bound for this socket (tests).
    void setMaxDumpBytes(qint64 bytes) { m_maxDumpBytes = bytes; }

    // Oldest record copy or null; the caller owns it.
    PcmItem* takeRecordAudio();
    void clearRecordAudio();

    // ADTS frame length (header included) of a 7-byte header, or -1 when
    // the sync word is missing.
    static int getAdtsFrameLength(const uchar* header);
    // True when the tested samples (the left sample of every other stereo
    // frame) never change sign: digital silence or a one-sided run.
    static bool isLowVoice(const char* data, int size);

    int sampleRate() const { return m_sampleRate.load(); }
    int waitingPlayItems();
    bool isQuitting() const { return m_quitting.load(); }

signals:
    void playPcmInOtherThread();

public slots:
    void onReadyRead();
    void quitNotify();
    void closeConnect();

private:
    void setSampleRate(int rate);
    void initDecoder();
    void devcodeAAC(char* data, int size);
    void readQuickMode();
    void readAacMode();
    // Takes data (from av_malloc): queued to play, or freed.
    void queueChunk(char* data, int size, SilenceRunGate& gate, bool equalize, bool play);
    void pushRecordAudio(PcmItem* item);
    static void freeItem(PcmItem* item);
    void openDumpFile();

    // Consume thread.
    void consumeStep();
    void consumePcmData(unsigned char* unused = nullptr, int unusedSize = 0);
    void playPCM(char* data, int size);
    void openOutput(int rate);
    bool restartDue() const;
    void closeOutput();

    std::atomic<int> m_sampleRate{kQuickModeRate};
    AudioFilterUtil* m_equalizer = nullptr;
    QFile* m_dumpFile = nullptr;
    bool m_dumpTried = false;
    qint64 m_maxDumpBytes = kMaxDumpBytes;
    QObject* m_consumeWorker = nullptr;
    std::mutex m_playLock;
    QList<PcmItem*>* m_playList = nullptr;
    QList<PcmItem*> m_recordList;
    std::shared_ptr<AudioOutputBackend> m_backend;
    std::unique_ptr<AudioOutputSink> m_output; // consume thread only
    QThread* m_consumeThread = nullptr;
    AacDecoder* m_decoder = nullptr;
    bool m_reading = false;
    std::atomic<bool> m_outputOk{true};
    std::atomic<bool> m_restartPosted{false};
    std::atomic<qint64> m_lastOpenMs{0};
    bool m_openFailureLogged = false; // consume thread only
    int m_pendingPayload = 0;
    std::atomic<bool> m_consuming{false};
    std::atomic<bool> m_quitting{false};
    int m_chunkSize = kChunkSize;
    int m_loggedFormat = -1;
    std::mutex m_recordLock;
    int m_recordDropped = 0; // under the record lock
    SilenceRunGate m_aacSilence;
    SilenceRunGate m_quickSilence;
    CatchUpDropper m_dropper; // consume thread only
    bool m_resyncing = false;
    qint64 m_lastReadMs = 0;
    qint64 m_lastPlayMs = 0; // consume thread only
};
