// The AAC decoder on its own: ordinary ADTS sound made by the ffmpeg command
// line, payloads handed over as the audio socket does (header cut off).
// The first decoded frame after every (re)open sets the resampler up; that set-up once handed uninitialised channel layouts to
// FFmpeg, which freed whatever pointer the stack held. The fault depends on
// stack contents, so this test also runs under Valgrind's memcheck (label
// "memcheck"), which reports the uninitialised read on every run.

#include "AacDecoder.h"
#include "AudioTestSupport.h"

#include <QtTest>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Payloads of an ADTS stream, headers (and CRC bytes) cut off.
QList<QByteArray> adtsPayloads(const QByteArray& stream)
{
    QList<QByteArray> payloads;
    for (int at : AudioTest::adtsFrameOffsets(stream)) {
        const uchar* h = reinterpret_cast<const uchar*>(stream.constData() + at);
        const int length = ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5);
        const int header = (h[1] & 1) ? 7 : 9;
        payloads << stream.mid(at + header, length - header);
    }
    return payloads;
}

struct Decoded
{
    QByteArray pcm;
    int frames = 0;
    bool sizesOk = true;
};

// Sends every payload and collects what comes out (s16 stereo).
void decodeAll(AacDecoder& decoder, const QList<QByteArray>& payloads, Decoded* out)
{
    for (const QByteArray& p : payloads) {
        if (!decoder.send(reinterpret_cast<const uint8_t*>(p.constData()), p.size()))
            continue;
        int size = 0;
        while (uint8_t* data = decoder.receive(&size)) {
            out->sizesOk = out->sizesOk && size == 1024 * 4;
            out->pcm.append(reinterpret_cast<const char*>(data), size);
            ++out->frames;
            av_free(data);
        }
    }
}

} // namespace

class TestAacDecoder : public QObject
{
    Q_OBJECT
private slots:
    void decodesOrdinarySound_data();
    void decodesOrdinarySound();
};

void TestAacDecoder::decodesOrdinarySound_data()
{
    // Each row is one decoder object; each rate is one stream, opened at its
    // rate as the audio socket does when the rate changes.
    QTest::addColumn<QList<int>>("rates");
    QTest::newRow("44.1 kHz") << QList<int>{44100};
    QTest::newRow("48 kHz") << QList<int>{48000};
    QTest::newRow("44.1 kHz, reopened at 48 kHz, then at 44.1 kHz") << QList<int>{44100, 48000, 44100};
}

void TestAacDecoder::decodesOrdinarySound()
{
    QFETCH(QList<int>, rates);
    AacDecoder decoder;
    for (int rate : rates) {
        QVERIFY(decoder.open(rate));
        QString error;
        // 0.5 s of a 440 Hz tone, stereo like the phone's.
        const QByteArray stream = AudioTest::runFfmpeg({"-f", "lavfi", "-i", QString("sine=f=440:r=%1").arg(rate),
                                                        "-ac", "2", "-t", "0.5", "-c:a", "aac", "-b:a", "96k", "-f",
                                                        "adts", "-"},
                                                       &error);
        QVERIFY2(!stream.isEmpty(), qPrintable(error));
        const QList<QByteArray> payloads = adtsPayloads(stream);
        QVERIFY(payloads.size() > 10);
        Decoded out;
        decodeAll(decoder, payloads, &out);
        // The decoder holds no frame back: one chunk of 1024 stereo samples
        // per payload.
        QCOMPARE(out.frames, payloads.size());
        QVERIFY(out.sizesOk);
        QCOMPARE(decoder.lastSampleFormat(), int(AV_SAMPLE_FMT_FLTP)); // converted to s16
        // Converting keeps the rate: the tone stays at 440 Hz on both channels.
        const QByteArray steady = out.pcm.mid(4 * 4096);
        const double hz = AudioTest::zeroCrossingHz(steady, rate);
        QVERIFY2(qAbs(hz - 440) < 440 * 0.02, qPrintable(QString::number(hz)));
        QVERIFY(AudioTest::rms(steady.constData(), steady.size(), 1) > 1000);
    }
}

QTEST_GUILESS_MAIN(TestAacDecoder)
#include "tst_aacdecoder.moc"
