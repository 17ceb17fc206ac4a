// The audio socket's pure rules: ADTS frame length, the silence test, the
// long-silence rule and the catch-up dropping of the consume side.

#include "AudioSocket.h"
#include "CatchUpDropper.h"
#include "SilenceRunGate.h"

#include <QtTest>

using Bools = QVector<bool>;
using Ints = QVector<int>;

// Tests decisions that need no connection: two static functions of the socket, and two small
// objects that keep a count between calls.
class TestAudioRules : public QObject
{
    Q_OBJECT
private slots:
    void adtsFrameLength_data();
    void adtsFrameLength();
    void lowVoice_data();
    void lowVoice();
    void silenceRun_data();
    void silenceRun();
    void catchUp_data();
    void catchUp();
};

// The length comes from the low 2 bits of byte 3, all of byte 4 and the top 3 bits of byte 5. In
// the largest case that is 6144 + 2040 + 7 = 8191. A header without the 12 sync bits gives -1.
void TestAudioRules::adtsFrameLength_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("length");
    QTest::newRow("first header of a 44.1 kHz stream") << QByteArray::fromHex("FFF150802B3FFC") << 345;
    // fromHex() skips the space, so this is still a 7-byte header.
    QTest::newRow("length 7, header only") << QByteArray::fromHex("FFF15080 00FFFC") << 7;
    QTest::newRow("largest length") << QByteArray::fromHex("FFF15083FFFFFC") << 8191;
    // The cleared lowest bit of the second byte announces a CRC and must not change the length.
    QTest::newRow("with CRC flag") << QByteArray::fromHex("FFF050802B3FFC") << 345;
    QTest::newRow("no sync, first byte") << QByteArray::fromHex("FEF150802B3FFC") << -1;
    QTest::newRow("no sync, second byte") << QByteArray::fromHex("FFE150802B3FFC") << -1;
    QTest::newRow("zeros") << QByteArray(7, '\0') << -1;
}

void TestAudioRules::adtsFrameLength()
{
    QFETCH(QByteArray, header);
    QFETCH(int, length);
    QCOMPARE(AudioSocket::getAdtsFrameLength(reinterpret_cast<const uchar*>(header.constData())), length);
}

// A chunk counts as loud once the samples looked at, 8 bytes apart, hold both a positive and a
// negative value. Size does not matter: -1 with 1 is loud, while a constant 1000 is low voice.
void TestAudioRules::lowVoice_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("low");
    // Places the two values at offsets 0 and 8, which are neighbouring tested positions.
    auto chunkWith = [](const QByteArray& first, const QByteArray& second) {
        QByteArray c(4096, '\0');
        c.replace(0, first.size(), first);
        c.replace(8, second.size(), second);
        return c;
    };
    QByteArray positive(4096, '\0');
    for (int i = 0; i < 4096; i += 8)
        positive.replace(i, 2, QByteArray::fromHex("E803")); // +1000
    QByteArray negative(4096, '\0');
    for (int i = 0; i < 4096; i += 8)
        negative.replace(i, 2, QByteArray::fromHex("18FC")); // -1000
    // Both signs occur here, but only at offsets 2 and 6 of each 8 bytes, so the chunk must still
    // count as low voice.
    QByteArray untested(4096, '\0');
    for (int i = 0; i < 4096; i += 8) {
        untested.replace(i + 2, 2, QByteArray::fromHex("E803"));
        untested.replace(i + 6, 2, QByteArray::fromHex("18FC"));
    }
    QTest::newRow("all zero") << QByteArray(4096, '\0') << true;
    QTest::newRow("128 and -128") << chunkWith(QByteArray::fromHex("8000"), QByteArray::fromHex("80FF")) << false;
    QTest::newRow("one sign only, positive") << positive << true;
    QTest::newRow("one sign only, negative") << negative << true;
    QTest::newRow("both signs only in untested samples") << untested << true;
    QTest::newRow("-1 and 1") << chunkWith(QByteArray::fromHex("FFFF"), QByteArray::fromHex("0100")) << false;
}

void TestAudioRules::lowVoice()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, low);
    QCOMPARE(AudioSocket::isLowVoice(chunk.constData(), chunk.size()), low);
}

void TestAudioRules::silenceRun_data()
{
    // Each step: a chunk (low voice or not) and the chunks already waiting;
    // the expected answer is whether it is queued.
    QTest::addColumn<Bools>("lowVoice");
    QTest::addColumn<Ints>("waiting");
    QTest::addColumn<Bools>("queued");
    // Starts with `lows` silent chunks, all expected to be queued and all with `waitingAtEnd`
    // chunks waiting, then appends the tail steps that the row is about.
    auto run = [](int lows, int waitingAtEnd, Bools tailLow, Ints tailWaiting, Bools tailQueued) {
        Bools low(lows, true);
        Ints waiting(lows, waitingAtEnd);
        Bools queued(lows, true);
        low += tailLow;
        waiting += tailWaiting;
        queued += tailQueued;
        return std::make_tuple(low, waiting, queued);
    };
    auto add = [](const char* name, std::tuple<Bools, Ints, Bools> t) {
        QTest::newRow(name) << std::get<0>(t) << std::get<1>(t) << std::get<2>(t);
    };
    add("88th queued, 89th dropped with 3 waiting", run(88, 3, {true}, {3}, {false}));
    // The 89th chunk gets in because only 2 are waiting, yet it still counts towards the run, so
    // the 90th is dropped as soon as 3 wait.
    add("89th queued with 2 waiting", run(88, 3, {true, true}, {2, 3}, {true, false}));
    add("long run keeps dropping", run(88, 10, {true, true, true}, {10, 10, 10}, {false, false, false}));
    // The loud chunk is queued even with 10 waiting, and the silence after it starts again from
    // one.
    add("loud chunk resets the run", run(88, 10, {true, false, true}, {10, 10, 10}, {false, true, true}));
    add("loud chunk before 89 resets", run(87, 10, {false, true, true}, {10, 10, 10}, {true, true, true}));
}

void TestAudioRules::silenceRun()
{
    QFETCH(Bools, lowVoice);
    QFETCH(Ints, waiting);
    QFETCH(Bools, queued);
    // One gate serves the whole row, because the answer depends on the chunks before.
    SilenceRunGate gate;
    for (int i = 0; i < lowVoice.size(); ++i) {
        if (gate.admit(lowVoice[i], waiting[i]) != queued[i])
            QFAIL(qPrintable(QStringLiteral("chunk %1 (run %2)").arg(i + 1).arg(gate.run())));
    }
}

// The waiting count stays fixed within a row, so the pattern shows the dropper's own counting.
// From 2 to 49 waiting every second chunk is played, above 50 every third.
void TestAudioRules::catchUp_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("pattern"); // p = played, d = dropped, per take
    QTest::newRow("0 waiting") << 0 << "pppppp";
    QTest::newRow("1 waiting") << 1 << "pppppp";
    QTest::newRow("2 waiting") << 2 << "dpdpdp";
    QTest::newRow("49 waiting") << 49 << "dpdpdp";
    // Exactly 50 belongs to neither dropping range, so everything is played.
    QTest::newRow("exactly 50 waiting") << 50 << "pppppp";
    QTest::newRow("51 waiting") << 51 << "ddpddp";
    QTest::newRow("500 waiting") << 500 << "ddpddp";
}

void TestAudioRules::catchUp()
{
    QFETCH(int, waiting);
    QFETCH(QString, pattern);
    // A new dropper for each row makes its pattern start from the first take.
    CatchUpDropper dropper;
    QString got;
    for (int i = 0; i < pattern.size(); ++i)
        got += dropper.admit(waiting) ? 'p' : 'd';
    QCOMPARE(got, pattern);
}

QTEST_GUILESS_MAIN(TestAudioRules)
#include "tst_audiorules.moc"
