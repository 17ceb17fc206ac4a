/*
 * Plays 16-bit little-endian stereo PCM by writing it to the device that start() returns. Until
 * open() has run, sizes read as 0 and write() returns -1.
 */
#include "QtAudioOutputSink.h"

#include <QAudioFormat>
#include <QAudioOutput>

QtAudioOutputSink::~QtAudioOutputSink()
{
    close();
}

bool QtAudioOutputSink::open(int sampleRate)
{
    close();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setSampleSize(16);
    format.setChannelCount(2);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    m_output = new QAudioOutput(format);
    m_device = m_output->start();
    // After a failure m_output stays set; the next open() or the destructor frees it through
    // close().
    return m_device && m_output->error() != QAudio::OpenError;
}

int QtAudioOutputSink::periodSize() const
{
    return m_output ? m_output->periodSize() : 0;
}

int QtAudioOutputSink::bytesFree() const
{
    return m_output ? m_output->bytesFree() : 0;
}

qint64 QtAudioOutputSink::write(const char* data, qint64 len)
{
    return m_device ? m_device->write(data, len) : -1;
}

void QtAudioOutputSink::close()
{
    if (!m_output)
        return;
    m_output->stop();
    delete m_output;
    m_output = nullptr;
    // The device died with its QAudioOutput, so a stale pointer here would make write() use freed
    // memory.
    m_device = nullptr;
}
