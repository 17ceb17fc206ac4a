// The equalizer: the exact filter descriptions, the gain it really applies
// at a few bands (measured on test tones), chunk-border continuity, and the
// pass-through cases (no effect, a description that does not parse).

#include "AudioFilterUtil.h"
#include "AudioTestSupport.h"
#include "SettingConfig.h"

#include <QtTest>

#include <cmath>

namespace {
const QString kTail = QStringLiteral("aformat=sample_fmts=s16:channel_layouts=stereo");
// Builds the expected text of one band. The numbers are passed as strings so that their exact
// formatting is tested as well, and the trailing comma lets bands be joined and followed by kTail.
QString band(const QString& f, const QString& g)
{
    return QStringLiteral("equalizer=f=%1:width_type=q:width=1.43:g=%2,").arg(f, g);
}
using Gains = QVector<float>;
} // namespace

// Checks the text of the filter description first, then what a filter built from such text does to
// samples. Each _data slot supplies the rows for the slot of the same name.
class TestAudioFilter : public QObject
{
    Q_OBJECT
private slots:
    void description_data();
    void description();
    void descriptionFromSettings();
    void measuredGain_data();
    void measuredGain();
    void chunkBordersStayContinuous();
    void passThrough_data();
    void passThrough();
};

// Gains are listed by band index, from 31.25 Hz at index 0 to 16000 Hz at index 9, each band
// doubling the frequency. Bands with zero gain must be missing from the text, not written with a
// gain of 0.
void TestAudioFilter::description_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<Gains>("gains");
    QTest::addColumn<QString>("expected");
    const Gains flat(10, 0.0f);
    Gains band3 = flat;
    band3[3] = 6;
    Gains edges = flat;
    edges[0] = 0.5f;
    edges[9] = -3.5f;
    Gains all(10, 1.0f);
    QTest::newRow("preset 1") << 1 << flat
        << band("4000", "10") + band("8000", "10") + kTail;
    // Band 3 is set to 6 dB here but must leave no 250 Hz entry, because presets 1 and 2 bring
    // their own two bands.
    QTest::newRow("preset 2 ignores the band gains") << 2 << band3
        << band("4000", "15") + band("8000", "15") + kTail;
    QTest::newRow("band 3 at 6 dB") << 0 << band3 << band("250", "6") + kTail;
    QTest::newRow("bands 0 and 9") << 0 << edges
        << band("31.25", "0.5") + band("16000", "-3.5") + kTail;
    // Preset 7 is expected to fall through to the band gains, just as preset 0 does.
    QTest::newRow("all bands") << 7 << all
        << band("31.25", "1") + band("62.5", "1") + band("125", "1") + band("250", "1")
               + band("500", "1") + band("1000", "1") + band("2000", "1") + band("4000", "1")
               + band("8000", "1") + band("16000", "1") + kTail;
    // A flat setting must give no description at all, rather than the format tail alone.
    QTest::newRow("flat is no effect") << 0 << flat << QString();
}

void TestAudioFilter::description()
{
    QFETCH(int, preset);
    QFETCH(Gains, gains);
    QFETCH(QString, expected);
    QCOMPARE(AudioFilterUtil::describe(preset, gains.constData()), expected);
}

// Covers init() without an argument, which takes preset and gains from the shared settings object.
void TestAudioFilter::descriptionFromSettings()
{
    SettingConfig* config = SettingConfig::getInstance();
    config->audioEffectPreset = 0;
    // The settings are a singleton, so every gain is cleared first; a leftover value would add a
    // band to the expected text.
    for (auto& g : config->eqGains)
        g = 0;
    config->eqGains[5] = -6;
    AudioFilterUtil filter;
    filter.init();
    QCOMPARE(filter.description(), band("1000", "-6") + kTail);
    QVERIFY(filter.hasGraph());
    // Puts the shared gain back to flat for whatever test runs next.
    config->eqGains[5] = 0;
}

// Each row gives a tone and the range its gain must fall in. Tones at a band's centre check the
// boost or cut, and tones far from it check that the rest of the spectrum stays within about 1 dB
// of unchanged.
void TestAudioFilter::measuredGain_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("minDb");
    QTest::addColumn<double>("maxDb");
    const Gains flat(10, 0.0f);
    const QString preset1 = AudioFilterUtil::describe(1, flat.constData());
    const QString preset2 = AudioFilterUtil::describe(2, flat.constData());
    Gains band3 = flat;
    band3[3] = 6;
    Gains cut5 = flat;
    cut5[5] = -6;
    // A peaking band gives its full gain at its centre; the two preset bands
    // overlap, so each centre also gets some of the other's boost.
    QTest::newRow("preset 1 at 4 kHz") << preset1 << 4000.0 << 10.0 << 13.0;
    QTest::newRow("preset 1 at 8 kHz") << preset1 << 8000.0 << 10.0 << 13.0;
    QTest::newRow("preset 1 at 250 Hz") << preset1 << 250.0 << -0.5 << 0.5;
    QTest::newRow("preset 1 at 1 kHz") << preset1 << 1000.0 << -0.5 << 1.0;
    // The lower limit is the band's own 15 dB; the 3.5 dB above it leaves room for the share of
    // the 8 kHz band.
    QTest::newRow("preset 2 at 4 kHz") << preset2 << 4000.0 << 15.0 << 18.5;
    QTest::newRow("band 3 +6 dB at 250 Hz") << AudioFilterUtil::describe(0, band3.constData()) << 250.0 << 5.5 << 6.5;
    QTest::newRow("band 3 +6 dB at 4 kHz") << AudioFilterUtil::describe(0, band3.constData()) << 4000.0 << -0.5 << 0.5;
    QTest::newRow("band 5 -6 dB at 1 kHz") << AudioFilterUtil::describe(0, cut5.constData()) << 1000.0 << -6.5 << -5.5;
    QTest::newRow("band 5 -6 dB at 62.5 Hz") << AudioFilterUtil::describe(0, cut5.constData()) << 62.5 << -0.5 << 0.5;
}

void TestAudioFilter::measuredGain()
{
    QFETCH(QString, description);
    QFETCH(double, hz);
    QFETCH(double, minDb);
    QFETCH(double, maxDb);
    const int chunks = 40;
    // The low level leaves headroom: a peak of about 3277 raised by 18.5 dB, roughly 8.4 times,
    // reaches about 27600 and still fits in 16 bits. Clipping would falsify the measured gain.
    const QByteArray input = AudioTest::stereoSine(hz, 0.1, chunks * 1024);
    // Filtering happens in place, and data() detaches this copy, so `input` stays as the
    // reference.
    QByteArray output = input;
    AudioFilterUtil filter;
    filter.init(description);
    QVERIFY(filter.hasGraph());
    for (int i = 0; i < chunks; ++i)
        filter.processPcmData(output.data() + i * 4096, 4096);
    // Leave the first half second out: the filters settle first.
    const int from = 24 * 4096;
    const int bytes = input.size() - from;
    for (int channel = 0; channel < 2; ++channel) {
        // The ratio of RMS values in decibels: doubled amplitude gives about +6 dB, halved about
        // -6 dB.
        const double db = 20 * std::log10(AudioTest::rms(output.constData() + from, bytes, channel)
                                          / AudioTest::rms(input.constData() + from, bytes, channel));
        if (db < minDb || db > maxDb)
            QFAIL(qPrintable(QStringLiteral("channel %1: %2 dB").arg(channel).arg(db)));
    }
}

void TestAudioFilter::chunkBordersStayContinuous()
{
    // The filter state must carry over from chunk to chunk: a reset at the
    // border would show as a step larger than any inside a chunk.
    const int chunks = 30;
    // A 997 Hz tone makes about 21.27 cycles per chunk, so successive borders fall on different
    // phases of the wave instead of on the same spot.
    QByteArray pcm = AudioTest::stereoSine(997, 0.1, chunks * 1024);
    AudioFilterUtil filter;
    filter.init(AudioFilterUtil::describe(1, Gains(10, 0.0f).constData()));
    for (int i = 0; i < chunks; ++i)
        filter.processPcmData(pcm.data() + i * 4096, 4096);
    auto left = [&](int frame) { return int(qFromLittleEndian<qint16>(pcm.constData() + frame * 4)); };
    int innerMax = 0;
    int borderMax = 0;
    // Skips the first 10 chunks while the filter settles. Frame 11 * 1024 is the first border
    // compared, as its step runs from the last frame of one chunk to the first of the next.
    for (int frame = 10 * 1024 + 1; frame < chunks * 1024; ++frame) {
        const int step = std::abs(left(frame) - left(frame - 1));
        if (frame % 1024 == 0)
            borderMax = std::max(borderMax, step);
        else
            innerMax = std::max(innerMax, step);
    }
    // Without this, silent output would pass, since 0 <= 0 holds below.
    QVERIFY(innerMax > 0);
    QVERIFY2(borderMax <= innerMax, qPrintable(QStringLiteral("%1 > %2").arg(borderMax).arg(innerMax)));
}

// The last three rows must be refused as a whole: one bad part may not leave a graph running with
// the remaining parts.
void TestAudioFilter::passThrough_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("no effect") << QString();
    QTest::newRow("bad number") << band("1000", "6x") + kTail;
    QTest::newRow("unknown filter") << QStringLiteral("nosuchfilter=1,") + kTail;
    QTest::newRow("injected option") << band("1000", "6:foo=1") + kTail;
}

void TestAudioFilter::passThrough()
{
    QFETCH(QString, description);
    AudioFilterUtil filter;
    filter.init(description);
    QVERIFY(!filter.hasGraph());
    // The two channels differ, so a channel swap or a small level change would show in the byte
    // comparison.
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 1024);
    QByteArray chunk = input;
    filter.processPcmData(chunk.data(), chunk.size());
    QCOMPARE(chunk, input);
}

QTEST_GUILESS_MAIN(TestAudioFilter)
#include "tst_audiofilter.moc"
