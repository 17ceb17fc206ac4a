#include "AudioSocket.h"
#include "MediaLog.h"

#include "AacDecoder.h"
#include "AudioFilterUtil.h"
#include "AudioOutputBackend.h"
#include "QtAudioOutputBackend.h"
#include "SettingConfig.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

namespace {
// Free-space polls of 2 ms before the device list is checked on every poll.
constexpr int kPollsBeforeDeviceCheck = 50;
// An output that takes nothing for this many polls (about half a second,
// with devices present) is given up on and reopened by the next item.
constexpr int kMaxPolls = 250;
constexpr int kPollMs = 2;
// With no output device, each item waits this long instead of playing.
constexpr int kNoDeviceSleepMs = 20;
// A failed output is tried again at most this often: a listed device that
// cannot be opened would otherwise be reopened (and logged) for every chunk.
constexpr qint64 kRestartIntervalMs = 500;
// Items kept (the newest) when a failed output comes back.
constexpr int kKeptAfterRestart = 2;
} // namespace

AudioSocket::AudioSocket(QObject* parent, std::shared_ptr<AudioOutputBackend> backend)
    : QTcpSocket(parent)
    , m_backend(backend ? std::move(backend) : std::make_shared<QtAudioOutputBackend>())
{
    connect(this, &QIODevice::readyRead, this, &AudioSocket::onReadyRead);
    connect(this, &QIODevice::aboutToClose, this, &AudioSocket::quitNotify);
    connect(this, &QAbstractSocket::disconnected, this, &AudioSocket::quitNotify);

    m_decoder = new AacDecoder;
    initDecoder();

    m_playList = new QList<PcmItem*>;
    m_consumeWorker = new QObject;
    m_consumeThread = new QThread;
    m_consumeThread->setObjectName(QStringLiteral("audio consume"));
    m_consumeWorker->moveToThread(m_consumeThread);
    // The output is destroyed on the thread that made it, after its loop ends.
    connect(m_consumeThread, &QThread::finished, m_consumeWorker, [this] { closeOutput(); },
            Qt::DirectConnection);
    connect(this, &AudioSocket::playPcmInOtherThread, m_consumeWorker, [this] { consumeStep(); });
    m_consumeThread->start();
    const int rate = m_sampleRate.load();
    QMetaObject::invokeMethod(m_consumeWorker, [this, rate] { openOutput(rate); }, Qt::QueuedConnection);

    m_chunkSize = kChunkSize;
    m_equalizer = new AudioFilterUtil;
    m_equalizer->init();
}

AudioSocket::~AudioSocket()
{
    // The base class may still emit disconnected/aboutToClose while it is
    // torn down; by then this part of the object is gone.
    disconnect(this, nullptr, this, nullptr);
    quitNotify();
    clearRecordAudio();
    delete m_decoder;
    m_decoder = nullptr;
    delete m_equalizer;
    m_equalizer = nullptr;
    delete m_dumpFile;
    m_dumpFile = nullptr;
}

void AudioSocket::closeConnect()
{
    close();
    deleteLater();
}

AudioSocket::PcmItem* AudioSocket::takeRecordAudio()
{
    std::unique_lock<std::mutex> lock(m_recordLock);
    return m_recordList.isEmpty() ? nullptr : m_recordList.takeFirst();
}

void AudioSocket::clearRecordAudio()
{
    std::unique_lock<std::mutex> lock(m_recordLock);
    for (PcmItem* item : qAsConst(m_recordList))
        freeItem(item);
    m_recordList.clear();
    m_recordDropped = 0;
}

int AudioSocket::waitingPlayItems()
{
    std::unique_lock<std::mutex> lock(m_playLock);
    return m_playList ? m_playList->size() : 0;
}

int AudioSocket::getAdtsFrameLength(const uchar* header)
{
    if (header[0] != 0xFF || (header[1] & 0xF0) != 0xF0)
        return -1;
    return ((header[3] & 0x03) << 11) | (header[4] << 3) | (header[5] >> 5);
}

bool AudioSocket::isLowVoice(const char* data, int size)
{
    int largest = 0;
    int smallest = 0;
    const uchar* bytes = reinterpret_cast<const uchar*>(data);
    for (int i = 0; i + 1 < size; i += 8) {
        const int value = int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8)));
        largest = std::max(largest, value);
        smallest = std::min(smallest, value);
    }
    return largest == 0 || smallest == 0;
}

void AudioSocket::openDumpFile()
{
    m_dumpTried = true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    m_dumpFile = new QFile(folder + QStringLiteral("/tcpaudio.pcm"));
    const bool opened = m_dumpFile->open(QIODevice::WriteOnly | QIODevice::Truncate);
    qCDebug(lcMedia) << "TcpAudioSocket  audioFile opened == " << opened << " audioFile fileName "
             << m_dumpFile->fileName();
}

void AudioSocket::onReadyRead()
{
    if (m_quitting.load())
        return;
    SettingConfig* config = SettingConfig::getInstance();
    if (config->isDebug) {
        if (!m_dumpTried)
            openDumpFile();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        qCDebug(lcMediaVerbose) << " this " << this << " onReadyRead  bytesAvailable == " << bytesAvailable()
                 << " isSupportAudioQuickMode " << bool(config->isSupportAudioQuickMode)
                 << " productList->size() = " << waitingPlayItems() << " gap time == "
                 << (m_lastReadMs ? now - m_lastReadMs : 0);
        m_lastReadMs = now;
    }
    if (m_reading)
        return;
    m_reading = true;
    if (config->isSupportAudioQuickMode)
        readQuickMode();
    else
        readAacMode();
    m_reading = false;
}

void AudioSocket::readQuickMode()
{
    setSampleRate(kQuickModeRate);
    // An odd count is ordinary (TCP keeps no write boundaries): the odd byte
    // stays buffered with the rest of the partial chunk, so samples stay
    // aligned.
    while (!m_quitting.load() && bytesAvailable() >= m_chunkSize) {
        char* chunk = static_cast<char*>(av_malloc(size_t(m_chunkSize)));
        if (!chunk)
            break;
        if (read(chunk, m_chunkSize) != m_chunkSize) {
            qCWarning(lcMedia) << "AudioSocket: short read of a quick-mode chunk";
            av_free(chunk);
            break;
        }
        if (m_dumpFile && m_dumpFile->isOpen() && SettingConfig::getInstance()->isDebug) {
            if (m_dumpFile->size() + m_chunkSize <= m_maxDumpBytes) {
                m_dumpFile->write(chunk, m_chunkSize);
            } else {
                qCWarning(lcMedia) << "AudioSocket: the sound dump reached" << m_maxDumpBytes
                           << "bytes; nothing more is written to" << m_dumpFile->fileName();
                m_dumpFile->close();
            }
        }
        queueChunk(chunk, m_chunkSize, m_quickSilence, true, true);
    }
}

void AudioSocket::readAacMode()
{
    setSampleRate(kAacRate);
    while (!m_quitting.load()) {
        if (m_pendingPayload <= 0) {
            uchar header[9];
            if (peek(reinterpret_cast<char*>(header), kAdtsHeaderSize) < kAdtsHeaderSize)
                break;
            const int frameLength = getAdtsFrameLength(header);
            // protection_absent clear: two CRC bytes follow the header.
            const int headerSize = (header[1] & 0x01) ? kAdtsHeaderSize : kAdtsHeaderSize + 2;
            if (frameLength < headerSize) {
                // Not a header (or one announcing less than itself): search
                // for the next sync byte by byte.
                if (!m_resyncing) {
                    qCWarning(lcMedia) << "AudioSocket: no ADTS header where one was expected, searching";
                    m_resyncing = true;
                }
                char skipped;
                read(&skipped, 1);
                continue;
            }
            if (bytesAvailable() < headerSize)
                break;
            read(reinterpret_cast<char*>(header), headerSize);
            if (m_resyncing) {
                qCWarning(lcMedia) << "AudioSocket: ADTS stream found again";
                m_resyncing = false;
            }
            m_pendingPayload = frameLength - headerSize;
            continue;
        }
        if (bytesAvailable() < m_pendingPayload)
            break;
        QByteArray payload(m_pendingPayload, Qt::Uninitialized);
        const qint64 got = read(payload.data(), m_pendingPayload);
        if (got == m_pendingPayload)
            devcodeAAC(payload.data(), m_pendingPayload);
        m_pendingPayload = 0;
    }
}

void AudioSocket::setSampleRate(int rate)
{
    if (rate == m_sampleRate.load())
        return;
    m_sampleRate.store(rate);
    // The output lives on the consume thread; it is reopened there, between
    // two items, never under a running playPCM.
    if (m_consumeWorker)
        QMetaObject::invokeMethod(m_consumeWorker, [this, rate] { openOutput(rate); },
                                  Qt::QueuedConnection);
    initDecoder();
}

void AudioSocket::initDecoder()
{
    if (!m_decoder->open(m_sampleRate.load()))
        qCWarning(lcMedia) << "AudioSocket: the AAC decoder could not be set up";
}

void AudioSocket::devcodeAAC(char* data, int size)
{
    const bool play = m_outputOk.load();
    if (!play && !m_restartPosted.load() && m_consumeWorker && restartDue()
        && m_backend->availableDeviceCount() > 0) {
        m_restartPosted.store(true);
        qCDebug(lcMedia) << "restart the audio output ";
        const int rate = m_sampleRate.load();
        QMetaObject::invokeMethod(m_consumeWorker, [this, rate] { openOutput(rate); },
                                  Qt::QueuedConnection);
    }
    // Decoded even without an output, so a recording still gets its sound.
    if (!m_decoder->send(reinterpret_cast<const uint8_t*>(data), size))
        return;
    int bytes = 0;
    while (uint8_t* samples = m_decoder->receive(&bytes)) {
        if (m_loggedFormat == -1) {
            m_loggedFormat = m_decoder->lastSampleFormat();
            qCDebug(lcMedia) << "devcodeAAC format:" << m_loggedFormat;
        }
        queueChunk(reinterpret_cast<char*>(samples), bytes, m_aacSilence, false, play);
    }
}

void AudioSocket::queueChunk(char* data, int size, SilenceRunGate& gate, bool equalize, bool play)
{
    const bool lowVoice = isLowVoice(data, size);
    auto freeData = [&] { av_free(data); };
    {
        std::unique_lock<std::mutex> lock(m_playLock);
        if (m_quitting.load() || !m_playList || !gate.admit(lowVoice, m_playList->size())) {
            lock.unlock();
            freeData();
            return;
        }
        SettingConfig* config = SettingConfig::getInstance();
        if (equalize) {
            if (config->isAudioEffectChanged.exchange(false))
                m_equalizer->init();
            m_equalizer->processPcmData(data, size);
        }
        if (config->isRecording && config->isRecordAudio) {
            char* copy = static_cast<char*>(av_malloc(size_t(size)));
            if (copy) {
                memcpy(copy, data, size_t(size));
                pushRecordAudio(new PcmItem{copy, size, lowVoice});
            }
        }
        if (play)
            m_playList->append(new PcmItem{data, size, lowVoice});
    }
    if (play)
        emit playPcmInOtherThread();
    else
        freeData();
}

void AudioSocket::pushRecordAudio(PcmItem* item)
{
    std::unique_lock<std::mutex> lock(m_recordLock);
    if (!SettingConfig::getInstance()->isRecording) {
        freeItem(item);
        return;
    }
    // A recorder that stopped taking sound (its loop busy elsewhere, or no
    // recorder at all while the flags are set) must not make the queue grow
    // for as long as the session lasts.
    if (m_recordList.size() >= kMaxRecordItems) {
        freeItem(m_recordList.takeFirst());
        if (m_recordDropped++ % 1000 == 0)
            qCWarning(lcMedia) << "AudioSocket: the recorder takes no sound, oldest queued sound dropped,"
                       << m_recordDropped << "chunks so far";
    }
    m_recordList.append(item);
}

void AudioSocket::freeItem(PcmItem* item)
{
    if (!item)
        return;
    av_free(item->data);
    delete item;
}

void AudioSocket::quitNotify()
{
    qCDebug(lcMedia) << "Audio quitNotify " << errorString();
    if (m_quitting.exchange(true))
        return;
    const bool wasConsuming = m_consuming.load();
    if (wasConsuming)
        qCDebug(lcMedia) << "TcpAudioSocket quitNotify  mEnterConsumePcm = true";
    // Every wait on the consume thread is bounded and checks the quitting
    // flag, so joining it ends promptly; the output is destroyed on that
    // thread as its loop ends.
    if (m_consumeThread) {
        m_consumeThread->quit();
        m_consumeThread->wait();
        delete m_consumeThread;
        m_consumeThread = nullptr;
    }
    if (wasConsuming)
        qCDebug(lcMedia) << "TcpAudioSocket quitNotify   finish mEnterConsumePcm = false";
    delete m_consumeWorker;
    m_consumeWorker = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_playLock);
        if (m_playList) {
            for (PcmItem* item : qAsConst(*m_playList))
                freeItem(item);
            delete m_playList;
            m_playList = nullptr;
        }
    }
    if (m_dumpFile && m_dumpFile->isOpen())
        m_dumpFile->close();
    if (m_equalizer)
        m_equalizer->release();
}

// ---- consume thread -------------------------------------------------------

void AudioSocket::consumeStep()
{
    if (m_quitting.load())
        return;
    m_consuming.store(true);
    if (!m_quitting.load())
        consumePcmData();
    m_consuming.store(false);
}

void AudioSocket::consumePcmData(unsigned char*, int)
{
    PcmItem* item = nullptr;
    int waiting = 0;
    {
        std::unique_lock<std::mutex> lock(m_playLock);
        if (!m_playList || m_playList->isEmpty())
            return;
        item = m_playList->takeFirst();
        waiting = m_playList->size();
    }
    if (!m_dropper.admit(waiting)) {
        freeItem(item);
        return;
    }
    if (!m_outputOk.load()) {
        if (m_backend->availableDeviceCount() == 0) {
            QThread::msleep(kNoDeviceSleepMs);
            freeItem(item);
            return;
        }
        if (!restartDue()) {
            freeItem(item);
            return;
        }
        qCDebug(lcMedia) << "restart the audio output 1";
        openOutput(m_sampleRate.load());
        if (m_outputOk.load()) {
            std::unique_lock<std::mutex> lock(m_playLock);
            // Play the newest sound, not what piled up while the output was gone.
            while (m_playList && m_playList->size() > kKeptAfterRestart) {
                freeItem(item);
                item = m_playList->takeFirst();
            }
        }
    }
    if (m_outputOk.load() && !SettingConfig::getInstance()->isAudioMute)
        playPCM(item->data, item->size);
    freeItem(item);
}

void AudioSocket::playPCM(char* data, int size)
{
    if (m_quitting.load() || !data || !m_output)
        return;
    const int period = m_output->periodSize();
    const char* next = data;
    int left = size;
    int polls = 0;
    bool tail = false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 gap = m_lastPlayMs ? now - m_lastPlayMs : 0;
    m_lastPlayMs = now;
    while (left > 0) {
        if (m_quitting.load())
            return;
        if (!tail && (period <= 0 || left <= period)) {
            // The last piece of the chunk.
            tail = true;
            qCDebug(lcMediaVerbose) << "playPCM  leftSize = " << left << " size = " << size << " gapTime = " << gap
                         << " product size = " << waitingPlayItems()
                         << " out->bytesFree() = " << m_output->bytesFree();
        }
        // A device that reports no period size gets whatever fits; waiting
        // for room for a whole chunk could wait for ever on a small buffer.
        const int piece = period > 0 ? std::min(left, period) : std::min(left, m_output->bytesFree());
        if (piece > 0 && m_output->bytesFree() >= piece) {
            const qint64 taken = m_output->write(next, piece);
            if (taken > 0) {
                next += taken;
                left -= int(taken);
                polls = 0;
                continue;
            }
        }
        ++polls;
        if (polls > kPollsBeforeDeviceCheck) {
            if (m_backend->availableDeviceCount() == 0) {
                m_outputOk.store(false);
                qCDebug(lcMedia) << (tail ? "playPCM   no availableDevices  exit 2"
                                  : "playPCM  no availableDevices exit 1");
                return;
            }
            if (tail)
                qCDebug(lcMediaVerbose) << "playPCM    availableDevices  size > 0 continue";
            if (polls >= kMaxPolls) {
                // The device exists but takes nothing: give the chunk up and
                // let the next item reopen the output (trimming the backlog).
                m_outputOk.store(false);
                qCWarning(lcMedia) << "playPCM the audio output takes no data, chunk dropped, left"
                           << left;
                return;
            }
        }
        QThread::msleep(kPollMs);
    }
}

bool AudioSocket::restartDue() const
{
    return QDateTime::currentMSecsSinceEpoch() - m_lastOpenMs.load() >= kRestartIntervalMs;
}

void AudioSocket::openOutput(int rate)
{
    m_lastOpenMs.store(QDateTime::currentMSecsSinceEpoch());
    m_restartPosted.store(false);
    m_output.reset();
    m_output = m_backend->createSink();
    const bool ok = m_output && m_output->open(rate);
    const bool wasOk = m_outputOk.exchange(ok);
    if (!ok && (wasOk || !m_openFailureLogged)) {
        qCWarning(lcMedia) << "AudioSocket: the audio output could not be opened at" << rate << "Hz";
        m_openFailureLogged = true;
    } else if (ok) {
        m_openFailureLogged = false;
    }
}

void AudioSocket::closeOutput()
{
    m_output.reset();
}
