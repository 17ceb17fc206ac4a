// The recorder's rules, as tables: container by file suffix, the recording's
// size and orientation, the filter descriptions and the watermark path's
// escaping, the hardware encoder chain by graphics vendor, and the pacing of
// video frames against the recording's clock.

#include "RecordEncoderChoice.h"
#include "RecordFilterText.h"
#include "RecordLayout.h"
#include "RecordPacer.h"

#include <QtTest>

using Adapter = PciGraphicsAdapters::Adapter;
// Test columns carry their values through Qt's meta-type system, so both types have to be declared
// to it, at global scope, before a column uses them.
Q_DECLARE_METATYPE(QList<Adapter>)
Q_DECLARE_METATYPE(RecordEncoderChoice::Vendor)

class TestRecordRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the table by name: X_data() fills the rows and X() runs once for each, so both
    // must be renamed together. The class has no fields, and no row depends on another.
    void containerType_data();
    void containerType();
    void recordSize_data();
    void recordSize();
    void filterTexts_data();
    void filterTexts();
    void quoteFilterPath_data();
    void quoteFilterPath();
    void encoderChoice_data();
    void encoderChoice();
    void pacer_data();
    void pacer();
};

// The container numbers are 1 for mp4, 2 for mkv and 3 for avi; 0 means not supported and goes
// with an empty muxer name. Suffixes are compared case-sensitively, so "a.MP4" gives 0.
void TestRecordRules::containerType_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("container");
    QTest::addColumn<QString>("muxer");
    QTest::newRow("mp4") << "a.mp4" << 1 << "mp4";
    QTest::newRow("mkv") << "a.mkv" << 2 << "matroska";
    QTest::newRow("avi") << "a.avi" << 3 << "avi";
    QTest::newRow("a recording path") << "/home/user/Videos/QVX/SolvaneStudio_2025-01-02-03-04-05.mkv" << 2
                                      << "matroska";
    QTest::newRow("upper-case suffix") << "a.MP4" << 0 << "";
    QTest::newRow("mixed-case suffix") << "a.Mkv" << 0 << "";
    QTest::newRow("other container") << "a.webm" << 0 << "";
    // Three characters are fewer than the four of ".mp4", so looking at the last four must cope
    // with a shorter name.
    QTest::newRow("shorter than 4") << "a.b" << 0 << "";
    // The dot is part of the suffix; the letters alone don't count.
    QTest::newRow("bare suffix name") << "mp4" << 0 << "";
    QTest::newRow("no suffix") << "/tmp/recording" << 0 << "";
}

void TestRecordRules::containerType()
{
    QFETCH(QString, fileName);
    QFETCH(int, container);
    QFETCH(QString, muxer);
    QCOMPARE(RecordLayout::containerType(fileName), container);
    // A null string and an empty one compare equal here, so muxerName() may return either for
    // container 0.
    QCOMPARE(QString::fromLatin1(RecordLayout::muxerName(container)), muxer);
}

// The long side is 1920 or 1600 and the short one follows the device: 1920 * 1080 / 2400 = 864.
// Apart from the last row, portraitBefore is the opposite of the expected flag, so a flag that is
// not written shows up.
void TestRecordRules::recordSize_data()
{
    QTest::addColumn<QSize>("device");
    QTest::addColumn<int>("bitRateIndex");
    QTest::addColumn<bool>("lowEnd");
    QTest::addColumn<int>("rotationMode");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("portraitBefore");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("portrait");

    const QSize phone(1080, 2400);
    // The landscape frame is there to show that mode 1 ignores it; mode 2 gets a portrait frame
    // for the same reason.
    QTest::newRow("mode 1: portrait") << phone << 2 << false << 1 << QSize(2400, 1080) << false << QSize(864, 1920)
                                      << true;
    QTest::newRow("mode 2: landscape") << phone << 2 << false << 2 << QSize(720, 1600) << true << QSize(1920, 864)
                                       << false;
    // In mode 0 the frame decides between portrait and landscape, but its pixel size doesn't enter
    // the result: 720 x 1600 still records at 864 x 1920.
    QTest::newRow("mode 0: follows a portrait frame")
        << phone << 2 << false << 0 << QSize(720, 1600) << false << QSize(864, 1920) << true;
    QTest::newRow("mode 0: follows a landscape frame")
        << phone << 2 << false << 0 << QSize(1600, 720) << true << QSize(1920, 864) << false;
    // 1600 * 1080 / 2400 = 720, which needs no adjustment.
    QTest::newRow("bit-rate index 0: long side 1600")
        << phone << 0 << false << 0 << QSize(720, 1600) << false << QSize(720, 1600) << true;
    // Index 2 alone would give 1920; the low-end flag overrides it.
    QTest::newRow("low-end PC: long side 1600")
        << phone << 2 << true << 1 << QSize(720, 1600) << false << QSize(720, 1600) << true;
    // 1920 * 1080 / 2340 = 886.15, cut to 886, which is even already.
    QTest::newRow("1080x2340 at 1920") << QSize(1080, 2340) << 2 << false << 1 << QSize(540, 1170) << false
                                       << QSize(886, 1920) << true;
    // 1920 x 1080/2408 = 861.1 and 1600 x 1080/2408 = 717.6: odd sides,
    // which the encoder refuses; one pixel less.
    QTest::newRow("1080x2408 at 1920: odd side made even")
        << QSize(1080, 2408) << 2 << false << 1 << QSize(540, 1204) << false << QSize(860, 1920) << true;
    QTest::newRow("1080x2408 at 1600: odd side made even")
        << QSize(1080, 2408) << 0 << false << 2 << QSize(540, 1204) << true << QSize(1600, 716) << false;
    // 1920 * 1080 / 2412 = 859.7 shows that the fraction is cut before the side is made even: 859
    // becomes 858, while rounding would have given 860.
    QTest::newRow("1080x2412") << QSize(1080, 2412) << 2 << false << 1 << QSize(540, 1206) << false
                               << QSize(858, 1920) << true;
    // An invalid size has -1 on both sides, so the ratio is 1 and the short side equals the long
    // one.
    QTest::newRow("screen not reported yet: square")
        << QSize(-1, -1) << 2 << false << 1 << QSize(540, 1200) << false << QSize(1920, 1920) << true;
    // Size and flag disagree here: a mode other than 0, 1 and 2 gets landscape sides, while the
    // flag keeps what the caller passed in.
    QTest::newRow("other mode: landscape, orientation kept")
        << phone << 2 << false << 7 << QSize(720, 1600) << true << QSize(1920, 864) << true;
}

void TestRecordRules::recordSize()
{
    QFETCH(QSize, device);
    QFETCH(int, bitRateIndex);
    QFETCH(bool, lowEnd);
    QFETCH(int, rotationMode);
    QFETCH(QSize, frame);
    QFETCH(bool, portraitBefore);
    QFETCH(QSize, size);
    QFETCH(bool, portrait);
    // The flag is both input and output, so it starts with the earlier orientation and is compared
    // after the call.
    bool isPortrait = portraitBefore;
    const int longSide = RecordLayout::longSide(bitRateIndex, lowEnd);
    QCOMPARE(RecordLayout::recordSize(device, longSide, rotationMode, frame, &isPortrait), size);
    QCOMPARE(isPortrait, portrait);
    // YUV 4:2:0 stores one colour sample for 2 x 2 pixels, so both sides have to be even. The
    // result equals this size by now, so checking the row's value covers it.
    QCOMPARE(size.width() % 2, 0);
    QCOMPARE(size.height() % 2, 0);
}

// The texts are produced while the table is filled, so the test itself only compares strings. The
// fitted side is the recording's short side squared over its long side: 864 * 864 / 1920 = 388.8.
void TestRecordRules::filterTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The label scaleOut joins the two steps. The pad step then widens the picture to 1920 and
    // centres it with (ow-iw)/2, keeping its height.
    QTest::newRow("landscape recording, portrait frame")
        << RecordFilterText::landscapeFit(1920, 864, true)
        << "scale=388.8:864[scaleOut];[scaleOut]pad=1920:ih:(ow-iw)/2:0";
    // With false the picture takes the full width, so ow equals iw and the pad step changes
    // nothing.
    QTest::newRow("landscape recording, turned screen")
        << RecordFilterText::landscapeFit(1920, 864, false)
        << "scale=1920:864[scaleOut];[scaleOut]pad=1920:ih:(ow-iw)/2:0";
    QTest::newRow("portrait recording, landscape frame")
        << RecordFilterText::portraitFit(864, 1920) << "scale=864:388.8[scaleOut];[scaleOut]pad=iw:1920:0:(oh-ih)/2";
    // 720 * 720 / 1600 = 324: a whole number is written without a decimal point.
    QTest::newRow("portrait recording of 1600") << RecordFilterText::portraitFit(720, 1600)
                                                << "scale=720:324[scaleOut];[scaleOut]pad=iw:1600:0:(oh-ih)/2";
    // 886 * 886 / 1920 = 408.85208..., written as 408.852.
    QTest::newRow("six significant digits") << RecordFilterText::landscapeFit(1920, 886, true)
                                            << "scale=408.852:886[scaleOut];[scaleOut]pad=1920:ih:(ow-iw)/2:0";
    // The longer side is written first whichever way round the two arguments come; the next row
    // swaps them.
    QTest::newRow("turned screen, wide first") << RecordFilterText::turnedScreenScale(1920, 864) << "scale=1920:864";
    QTest::newRow("turned screen, tall first") << RecordFilterText::turnedScreenScale(864, 1920) << "scale=1920:864";
    QTest::newRow("square") << RecordFilterText::turnedScreenScale(1920, 1920) << "scale=1920:1920";
    // The pad part adds zero columns and keeps the height, so the graph only turns the picture.
    QTest::newRow("quarter turn") << RecordFilterText::quarterTurn() << "transpose=cclock,pad=iw+0:ih:0";
    // The path goes in as given, so it must have been through quoteFilterPath() before. For a
    // frame 1600 high and a logo 104 high, the vertical position is 1600 - 104 - 20 = 1476.
    QTest::newRow("watermark") << RecordFilterText::watermark(QStringLiteral("'/home/u/.local/share/QVX/video_logo.png'"))
                               << "movie='/home/u/.local/share/QVX/video_logo.png'[wm];[in][wm]overlay=20: "
                                  "main_h-overlay_h-20[out]";
}

void TestRecordRules::filterTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The path is read twice by libavfilter: the graph parser removes the single quotes, then the
// option parser resolves backslashes and splits at colons. The quoted form has to survive both.
void TestRecordRules::quoteFilterPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "/home/u/.local/share/SolvaneStudio/QVX/video_logo.png"
                           << "'/home/u/.local/share/SolvaneStudio/QVX/video_logo.png'";
    // Without its backslash the colon would end the file name option after the drive letter.
    QTest::newRow("drive letter") << "C:/Users/x/AppData/Roaming/y/QVX/video_logo.png"
                                  << "'C\\:/Users/x/AppData/Roaming/y/QVX/video_logo.png'";
    // A quote can't be escaped inside single quotes. So the text holds a backslash, closes the
    // quotes, adds an escaped quote and opens them again; the graph parser makes \' of it and the
    // option parser a plain quote.
    QTest::newRow("quote") << "/home/o'neil/QVX/v.png" << "'/home/o\\'\\''neil/QVX/v.png'";
    // Inside the quotes both backslashes reach the option parser, which turns the pair into one.
    QTest::newRow("backslash") << "/home/a\\b/v.png" << "'/home/a\\\\b/v.png'";
    // Commas, semicolons and brackets mean something to the graph parser only, so the quotes are
    // enough and no backslash is added.
    QTest::newRow("graph syntax stays inside the quotes") << "/home/a,b;c[d]/v.png" << "'/home/a,b;c[d]/v.png'";
}

void TestRecordRules::quoteFilterPath()
{
    QFETCH(QString, path);
    QFETCH(QString, quoted);
    QCOMPARE(RecordFilterText::quoteFilterPath(path), quoted);
}

void TestRecordRules::encoderChoice_data()
{
    QTest::addColumn<int>("encodeIndex");
    QTest::addColumn<QList<Adapter>>("adapters");
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<RecordEncoderChoice::Vendor>("vendor");
    QTest::addColumn<QStringList>("chain");

    // Adapters are recognised by vendor number or by name. The entries with zero ids leave only
    // the name to go by, and intelIdOnly has no vendor word in its name, so there the number must
    // decide.
    const Adapter nvidia{0x10de, 0x2684, QStringLiteral("NVIDIA Corporation AD102 [GeForce RTX 4090]")};
    const Adapter nvidiaByName{0, 0, QStringLiteral("NVIDIA GeForce RTX")};
    const Adapter intel{0x8086, 0x9a49, QStringLiteral("Intel Corporation TigerLake-LP GT2 [Iris Xe Graphics]")};
    const Adapter intelWindowsName{0, 0, QStringLiteral("Intel(R) UHD Graphics")};
    const Adapter intelIdOnly{0x8086, 0x46a6, QStringLiteral("8086:46a6")};
    const Adapter amd{0x1002, 0x73bf, QStringLiteral("Advanced Micro Devices, Inc. [AMD/ATI] Navi 21")};
    const Adapter other{0x1234, 0x1111, QStringLiteral("Device 1234:1111")};
    using V = RecordEncoderChoice::Vendor;
    // A chain begins with the vendor's own encoder and goes on with those after it in the same
    // order, so the Intel chain has no h264_nvenc.
    const QStringList fromNvidia{"h264_nvenc", "h264_qsv", "h264_amf"};
    const QStringList fromIntel{"h264_qsv", "h264_amf"};

    // Vendor and chain are still worked out when software is asked for; only the hardware answer
    // depends on the index.
    QTest::newRow("software asked for") << 0 << QList<Adapter>{nvidia} << false << V::Nvidia << fromNvidia;
    QTest::newRow("no adapter") << 1 << QList<Adapter>{} << false << V::None << QStringList();
    QTest::newRow("NVIDIA by id") << 1 << QList<Adapter>{nvidia} << true << V::Nvidia << fromNvidia;
    QTest::newRow("NVIDIA by name") << 1 << QList<Adapter>{nvidiaByName} << true << V::Nvidia << fromNvidia;
    QTest::newRow("Intel, Linux name") << 1 << QList<Adapter>{intel} << true << V::Intel << fromIntel;
    QTest::newRow("Intel, Windows name") << 1 << QList<Adapter>{intelWindowsName} << true << V::Intel << fromIntel;
    QTest::newRow("Intel, id only") << 1 << QList<Adapter>{intelIdOnly} << true << V::Intel << fromIntel;
    // The vendor's rank counts, not the position in the adapter list.
    QTest::newRow("NVIDIA first, listed second") << 1 << QList<Adapter>{intel, nvidia} << true << V::Nvidia
                                                 << fromNvidia;
    // An AMD adapter is recognised and has a chain, but doesn't by itself make hardware encoding
    // wanted.
    QTest::newRow("AMD only: software") << 1 << QList<Adapter>{amd} << false << V::Amd << QStringList{"h264_amf"};
    QTest::newRow("unknown vendor") << 1 << QList<Adapter>{other} << false << V::None << QStringList();
}

void TestRecordRules::encoderChoice()
{
    QFETCH(int, encodeIndex);
    QFETCH(QList<Adapter>, adapters);
    QFETCH(bool, hardware);
    QFETCH(RecordEncoderChoice::Vendor, vendor);
    QFETCH(QStringList, chain);
    QCOMPARE(RecordEncoderChoice::wantsHardware(encodeIndex, adapters), hardware);
    QCOMPARE(RecordEncoderChoice::firstVendor(adapters), vendor);
    QStringList names;
    for (const RecordEncoderChoice::Candidate& c : RecordEncoderChoice::hardwareChain(vendor)) {
        // Added before the flags are checked, because those checks compare with names.last().
        names << QString::fromLatin1(c.encoderName);
        // NV12 input exactly for the Intel and AMD encoders.
        QCOMPARE(c.useQsv, names.last() == QLatin1String("h264_qsv"));
        QCOMPARE(c.useAmf, names.last() == QLatin1String("h264_amf"));
    }
    // Compares the order as well as the names, since the chain is a sequence of choices.
    QCOMPARE(names, chain);
}

// Frame n is due at n / fps seconds, and the clock counts units of 1 / clockDen seconds. A row
// that is due has its pts and skipped compared, the others only their wait; the unused columns
// hold 0.
void TestRecordRules::pacer_data()
{
    QTest::addColumn<int>("fps");
    // Values in a row must have exactly the type of their column, hence the qint64(...) around
    // plain numbers.
    QTest::addColumn<qint64>("nextPts");
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<int>("clockDen");
    QTest::addColumn<bool>("due");
    QTest::addColumn<qint64>("pts");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<qint64>("waitUs");

    // Wall clock in microseconds.
    QTest::newRow("first frame at once") << 60 << qint64(0) << qint64(0) << 1000000 << true << qint64(0) << qint64(0)
                                         << qint64(0);
    // Frame 1 is due at 1000000 / 60 = 16666.7 us, so at 10000 us there are about 6667 us to wait.
    QTest::newRow("next not yet") << 60 << qint64(1) << qint64(10000) << 1000000 << false << qint64(0) << qint64(0)
                                  << qint64(6667);
    // 16667 is the first whole microsecond after 16666.7.
    QTest::newRow("on the boundary") << 60 << qint64(1) << qint64(16667) << 1000000 << true << qint64(1)
                                     << qint64(0) << qint64(0);
    // Behind by up to 35 ms: every frame; more: on to the clock's frame.
    QTest::newRow("34 ms behind: every frame") << 60 << qint64(5) << qint64(117300) << 1000000 << true << qint64(5)
                                               << qint64(0) << qint64(0);
    // Frame 5 was due at 83333 us, so 119400 is 36067 us late. The clock stands at frame 119400 *
    // 60 / 1000000 = 7.16, so frame 7 is next and 5 and 6 are skipped.
    QTest::newRow("36 ms behind: jump") << 60 << qint64(5) << qint64(119400) << 1000000 << true << qint64(7)
                                        << qint64(2) << qint64(0);
    // Due at 166667 us and 33933 us late. The clock is already in frame 6, yet frame 5 is kept:
    // the limit is a time, not a number of frames.
    QTest::newRow("30 fps: 34 ms behind") << 30 << qint64(5) << qint64(200600) << 1000000 << true << qint64(5)
                                          << qint64(0) << qint64(0);
    // 202700 - 166667 = 36033 us late is over the limit, so frame 6 is taken and one is skipped.
    QTest::newRow("30 fps: 36 ms behind: jump") << 30 << qint64(5) << qint64(202700) << 1000000 << true
                                                << qint64(6) << qint64(1) << qint64(0);
    // One second is frame 60; frames 5 to 59 are skipped, 55 in all.
    QTest::newRow("far behind: jump to the clock") << 60 << qint64(5) << qint64(1000000) << 1000000 << true
                                                   << qint64(60) << qint64(55) << qint64(0);
    // Frame 3 is due at 100000 us, 10000 after the clock.
    QTest::newRow("30 fps") << 30 << qint64(3) << qint64(90000) << 1000000 << false << qint64(0) << qint64(0)
                            << qint64(10000);
    // Sound clock in samples: 48 kHz, 1024 samples a piece.
    QTest::newRow("sound: 1024 samples hold one 60-fps frame") << 60 << qint64(1) << qint64(1024) << 48000 << true
                                                                << qint64(1) << qint64(0) << qint64(0);
    // At 60 fps a frame lasts 48000 / 60 = 800 samples, so frame 2 is due at sample 1600. The
    // missing 1600 - 1024 = 576 samples last 12000 us.
    QTest::newRow("sound: waits for 576 samples more") << 60 << qint64(2) << qint64(1024) << 48000 << false
                                                       << qint64(0) << qint64(0) << qint64(12000);
    // A frame is 44100 / 60 = 735 samples, and 600 * 735 = 441000 lands exactly on the boundary:
    // after ten seconds no rounding error may have built up.
    QTest::newRow("sound at 44.1 kHz: ten seconds") << 60 << qint64(600) << qint64(441000) << 44100 << true
                                                    << qint64(600) << qint64(0) << qint64(0);
}

void TestRecordRules::pacer()
{
    QFETCH(int, fps);
    QFETCH(qint64, nextPts);
    QFETCH(qint64, clock);
    QFETCH(int, clockDen);
    QFETCH(bool, due);
    QFETCH(qint64, pts);
    QFETCH(qint64, skipped);
    QFETCH(qint64, waitUs);
    // The 1 and clockDen form the clock's time base, so the same call serves microseconds and
    // sound samples.
    const RecordPacer::Step step = RecordPacer(fps).step(nextPts, clock, 1, clockDen);
    QCOMPARE(step.due, due);
    if (due) {
        QCOMPARE(step.pts, pts);
        QCOMPARE(step.skipped, skipped);
    } else {
        // Frame times such as 16666.7 us are not whole, so the wait may be rounded either way by
        // one.
        QVERIFY2(qAbs(step.waitUs - waitUs) <= 1, qPrintable(QString::number(step.waitUs)));
    }
}

QTEST_GUILESS_MAIN(TestRecordRules)
#include "tst_recordrules.moc"
