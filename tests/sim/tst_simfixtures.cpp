// The media and phone messages the fake phone sends are what the PC expects.
#include "AudioFixture.h"
#include "H264Fixture.h"
#include "PhoneMessage.h"

#include <QJsonObject>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Drops the blanks and decodes the digit pairs, so "02 00 00" becomes three raw bytes. Expected
// packets can then be written as they look on the wire, zero bytes included.
QByteArray hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

} // namespace

// Qt Test calls each `_data` slot first and then the slot it is named after once per row, so a new
// case is usually one more row. The byte layouts are checked on small made-up input first. The
// media fixtures are then checked as files and through FFmpeg's decoders.
class TestSimFixtures : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix the frame layout: one type byte, a two-byte length with the high byte first,
    // then the payload. In the screen size row, 05 is the type, 00 09 the length, and the nine
    // bytes after it spell "2400:1080".
    void phoneMessages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("heartbeat") << PhoneMessage::heartbeat() << hex("02 00 00");
        QTest::newRow("screen size") << PhoneMessage::screenSize(2400, 1080) << hex("05 00 09 32 34 30 30 3A 31 30 38 30");
        // The fields are joined with colons and the two flags are written as 1 and 0. That makes
        // 33 characters, hence the length 00 21.
        QTest::newRow("package") << PhoneMessage::package("com.example.game", "MainActivity", true, false)
                                 << hex("01 00 21") + QByteArray("com.example.game:MainActivity:1:0");
        QTest::newRow("focus off") << PhoneMessage::inputFocus(false) << hex("03 00 01 30");
        QTest::newRow("app switch blocked") << PhoneMessage::appSwitchBlocked(true) << hex("04 00 01 31");
        QTest::newRow("clipboard") << PhoneMessage::clipboard("hello") << hex("00 00 05 68 65 6C 6C 6F");
        // A type without a helper of its own is framed all the same, and an empty payload leaves
        // just the three header bytes.
        QTest::newRow("unknown type") << PhoneMessage::frame(0xC8, QByteArray()) << hex("C8 00 00");
        // QJsonObject keeps its keys sorted, so the expected text must list them in that order and
        // without spaces. It is 55 bytes long; the row below fixes the high length byte at 00,
        // which holds only for texts under 256 bytes.
        const QByteArray json("{\"currentPhonerateNum\":\"120\",\"private_mode_switch\":\"0\"}");
        QTest::newRow("state") << PhoneMessage::state(QJsonObject{{"currentPhonerateNum", "120"}, {"private_mode_switch", "0"}})
                               << hex("07 00") + QByteArray(1, char(json.size())) + json;
        // Text that is not valid JSON must go out unchanged, so tests can feed the PC a broken
        // state message.
        QTest::newRow("state text as given") << PhoneMessage::stateText("{bad") << hex("07 00 04") + QByteArray("{bad");
        // A two-byte length can't express 70000, so the length reads FF FF, which is 65535. The
        // row compares the header and the first payload byte.
        QTest::newRow("payload cut at 65535") << PhoneMessage::frame(0, QByteArray(70000, 'x')).left(4)
                                              << hex("00 FF FF 78");
        // The name fills a field of 64 bytes padded with zeros, here 7 + 57. Width and height
        // follow as two bytes each, high byte first: 04 38 is 1080 and 09 60 is 2400.
        QTest::newRow("header") << PhoneMessage::deviceInfoHeader("Pixel 7", QSize(1080, 2400))
                                << QByteArray("Pixel 7") + QByteArray(57, '\0') + hex("04 38 09 60");
        // A name of 70 letters is cut to 63, so the 64-byte field still ends in a zero.
        QTest::newRow("header, long name") << PhoneMessage::deviceInfoHeader(QString(70, 'n'), QSize(1080, 2160))
                                           << QByteArray(63, 'n') + QByteArray(1, '\0') + hex("04 38 08 70");
    }
    void phoneMessages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        // Comparing hex text makes a failure print readable bytes.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    // The low five bits of the byte after a start code give the NAL type: 67 is 7, 68 is 8, 65 is
    // 5 and 41 is 1. The "frames" column lists these types picture by picture.
    void cutsAnnexB_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<int>>("config");
        QTest::addColumn<QList<QList<int>>>("frames");
        const QByteArray sps = hex("00 00 00 01 67 42 C0 15");
        const QByteArray pps = hex("00 00 00 01 68 CE 3C 80");
        const QByteArray sei = hex("00 00 01 06 05 01 FF 80");
        const QByteArray idr = hex("00 00 00 01 65 88 84 00");
        const QByteArray p0 = hex("00 00 00 01 41 9A 02 00");
        // The number is Exp-Golomb coded right after the NAL byte. 9A starts with a 1 bit, which
        // means 0, a new picture; 1A is 0001101 and one more bit, which means 12, so this slice
        // continues the picture before it.
        const QByteArray p0second = hex("00 00 01 41 1A 02 00");   // first_mb_in_slice != 0
        const QByteArray aud = hex("00 00 00 01 09 F0");
        // The SEI comes before the slice it belongs to, so it must open that picture's unit and
        // not end up in the configuration.
        QTest::newRow("sps pps sei idr p") << sps + pps + sei + idr + p0 << QList<int>{7, 8}
                                           << QList<QList<int>>{{6, 5}, {1}};
        QTest::newRow("two slices one picture") << sps + pps + idr + p0 + p0second + p0 << QList<int>{7, 8}
                                                << QList<QList<int>>{{5}, {1, 1}, {1}};
        QTest::newRow("aud starts a unit") << sps + pps + aud + idr + aud + p0 << QList<int>{7, 8}
                                           << QList<QList<int>>{{9, 5}, {9, 1}};
        // Parameter sets in mid-stream are added to the configuration and still end the picture
        // before them.
        QTest::newRow("repeated parameter sets") << sps + pps + idr + p0 + sps + pps + idr << QList<int>{7, 8, 7, 8}
                                                 << QList<QList<int>>{{5}, {1}, {5}};
    }
    void cutsAnnexB()
    {
        QFETCH(QByteArray, stream);
        H264Fixture f;
        QVERIFY(f.parse(stream));
        // QTEST compares with the named column of the current row.
        QTEST(H264Fixture::nalTypes(f.configPayload()), "config");
        QList<QList<int>> got;
        for (const QByteArray& fr : f.framePayloads()) {
            // The explicit length is needed because a plain literal would end at its first zero
            // byte. The SEI row goes in with a three-byte start code, so this also requires the
            // frames to come out with four.
            QVERIFY(fr.startsWith(QByteArray("\x00\x00\x00\x01", 4)));
            got << H264Fixture::nalTypes(fr);
        }
        QTEST(got, "frames");
    }

    void videoFixture()
    {
        H264Fixture f;
        QVERIFY(f.load(H264Fixture::defaultPath()));
        QCOMPARE(H264Fixture::nalTypes(f.configPayload()), (QList<int>{7, 8}));
        QCOMPARE(f.framePayloads().size(), 30);
        QVERIFY(f.isKeyFrame(0));
        for (int i = 1; i < f.framePayloads().size(); ++i) {
            QVERIFY2(!f.isKeyFrame(i), qPrintable(QString::number(i)));
            // Type 1 is a slice of a non-IDR picture, so a unit holding nothing but parameter sets
            // or SEI fails here.
            QVERIFY(H264Fixture::nalTypes(f.framePayloads().at(i)).contains(1));
        }
        // Nothing lost in the cut.
        QFile file(H264Fixture::defaultPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Adds up the units in the configuration and in the frames. One that was dropped or taken
        // twice makes the sum differ from the count in the raw file.
        int nals = H264Fixture::nalTypes(f.configPayload()).size();
        for (const QByteArray& fr : f.framePayloads()) {
            nals += H264Fixture::nalTypes(fr).size();
        }
        QCOMPARE(nals, H264Fixture::nalTypes(file.readAll()).size());
    }

    // A packet is an eight-byte timestamp, a four-byte payload length, both high byte first, and
    // the payload. The frame row's 33333 is 82 35 in hex.
    void videoPacket_data()
    {
        QTest::addColumn<quint64>("pts");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // The configuration is marked by a timestamp with all bits set.
        QTest::newRow("config") << H264Fixture::ConfigPts << hex("00 00 00 01 67")
                                << hex("FF FF FF FF FF FF FF FF 00 00 00 05 00 00 00 01 67");
        QTest::newRow("frame") << quint64(33333) << hex("AB")
                               << hex("00 00 00 00 00 00 82 35 00 00 00 01 AB");
        // Eight different bytes show any mix-up in the byte order. An empty payload still gets the
        // full 12-byte header.
        QTest::newRow("empty") << quint64(0x0102030405060708ULL) << QByteArray()
                               << hex("01 02 03 04 05 06 07 08 00 00 00 00");
    }
    void videoPacket()
    {
        QFETCH(quint64, pts);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(H264Fixture::packet(pts, payload).toHex(' '), expected.toHex(' '));
    }

    // The frame length has 13 bits: the low two of byte 3, all of byte 4 and the top three of byte
    // 5. For 80 2E 7F that is 0 + 46 * 8 + 3 = 371, header included.
    void adtsLength_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("length");
        QTest::newRow("371 bytes") << hex("FF F1 50 80 2E 7F FC") << 371;
        // All 13 bits set, the largest length the field can hold.
        QTest::newRow("max") << hex("FF F1 50 83 FF FF FC") << 8191;
        // E1 breaks the twelve set bits of the sync word; the next row is one byte short of a
        // header. Both give 0.
        QTest::newRow("no sync") << hex("FF E1 50 80 2E 7F FC") << 0;
        QTest::newRow("short") << hex("FF F1 50 80 2E 7F") << 0;
    }
    void adtsLength()
    {
        QFETCH(QByteArray, header);
        QTEST(AudioFixture::adtsFrameLength(header), "length");
    }

    void audioFixtures()
    {
        AudioFixture aac;
        QVERIFY(aac.load(AudioFixture::Format::Aac, AudioFixture::defaultPath(AudioFixture::Format::Aac)));
        // An AAC frame usually carries 1024 samples, so one second at 44.1 kHz is about 43 frames.
        QVERIFY(aac.adtsFrames().size() > 40);
        qint64 total = 0;
        for (const QByteArray& fr : aac.adtsFrames()) {
            QCOMPARE(AudioFixture::adtsFrameLength(fr), fr.size());
            QCOMPARE((static_cast<quint8>(fr.at(2)) >> 2) & 0xF, 4);   // 44100 Hz
            // The channel count straddles two bytes: its top bit is the lowest of byte 2, the
            // other two are the highest of byte 3.
            QCOMPARE(((static_cast<quint8>(fr.at(2)) & 1) << 2) | (static_cast<quint8>(fr.at(3)) >> 6), 2); // stereo
            QCOMPARE(static_cast<quint8>(fr.at(1)) & 1, 1);             // no CRC: 7-byte header
            total += fr.size();
        }
        // The frames must add up to the whole file, so no gap or tail was skipped.
        QCOMPARE(total, QFileInfo(AudioFixture::defaultPath(AudioFixture::Format::Aac)).size());

        AudioFixture pcm;
        QVERIFY(pcm.load(AudioFixture::Format::Pcm, AudioFixture::defaultPath(AudioFixture::Format::Pcm)));
        QCOMPARE(pcm.pcm().size(), AudioFixture::PcmBytesPerSecond / 2);
        QVERIFY(pcm.adtsFrames().isEmpty());
    }

    // The packets as the phone sends them decode with FFmpeg's own decoder when
    // the configuration packet goes in front of the first frame.
    void videoDecodes()
    {
        H264Fixture f;
        QVERIFY(f.load(H264Fixture::defaultPath()));
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        QVERIFY(codec);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        QVERIFY(avcodec_open2(ctx, codec, nullptr) == 0);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int decoded = 0;
        // A packet can give no picture or several, so this reads until the decoder asks for more
        // input or reports its end.
        auto drain = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                ++decoded;
                QCOMPARE(frame->width, 288);
                QCOMPARE(frame->height, 512);
            }
        };
        for (int i = 0; i < f.framePayloads().size(); ++i) {
            const QByteArray data = i == 0 ? f.configPayload() + f.framePayloads().at(0) : f.framePayloads().at(i);
            // av_new_packet adds the zeroed padding FFmpeg's decoders may read past the data. A
            // QByteArray doesn't promise that much, hence the copy.
            QVERIFY(av_new_packet(pkt, data.size()) == 0);
            memcpy(pkt->data, data.constData(), static_cast<size_t>(data.size()));
            QCOMPARE(avcodec_send_packet(ctx, pkt), 0);
            av_packet_unref(pkt);
            drain();
        }
        // A null packet tells the decoder that the stream is over, so it gives out the pictures it
        // still holds back. Without it the count below could fall short.
        avcodec_send_packet(ctx, nullptr);
        drain();
        QCOMPARE(decoded, f.framePayloads().size());
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }

    // Each ADTS payload (header taken off, as the PC does) decodes as
    // 44.1 kHz stereo AAC.
    void aacDecodes()
    {
        AudioFixture a;
        QVERIFY(a.load(AudioFixture::Format::Aac, AudioFixture::defaultPath(AudioFixture::Format::Aac)));
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        QVERIFY(codec);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        // With the ADTS headers gone the stream no longer states its rate and channels, so they
        // must be set before the decoder is opened.
        ctx->sample_rate = 44100;
        av_channel_layout_default(&ctx->ch_layout, 2);
        QVERIFY(avcodec_open2(ctx, codec, nullptr) == 0);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int samples = 0;
        for (const QByteArray& fr : a.adtsFrames()) {
            // Seven bytes is the header length without a CRC, which audioFixtures() checks for
            // every frame.
            const QByteArray payload = fr.mid(7);
            QVERIFY(av_new_packet(pkt, payload.size()) == 0);
            memcpy(pkt->data, payload.constData(), static_cast<size_t>(payload.size()));
            QCOMPARE(avcodec_send_packet(ctx, pkt), 0);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                QCOMPARE(frame->ch_layout.nb_channels, 2);
                // nb_samples counts per channel, so stereo doesn't double the sum.
                samples += frame->nb_samples;
            }
        }
        // At least 39690 samples, nine tenths of a second.
        QVERIFY(samples >= 44100 * 9 / 10);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }

    // The first input has a good header that claims 371 bytes where only 8 are there; the second
    // has no sync word.
    void brokenAdtsIsRefused()
    {
        AudioFixture a;
        QVERIFY(!a.parse(AudioFixture::Format::Aac, hex("FF F1 50 80 2E 7F FC 00")));
        QVERIFY(!a.parse(AudioFixture::Format::Aac, hex("00 01 02 03 04 05 06 07")));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSimFixtures)
#include "tst_simfixtures.moc"
