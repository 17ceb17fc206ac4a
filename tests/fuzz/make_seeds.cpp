// Writes the seed corpus of every fuzz target, one folder per target, from
// the small media make_media.sh made and the simulator's fixtures. The wire
// forms come from the phone simulator's writers (H264Fixture, AudioFixture,
// PhoneMessage), never from the program's code.
// Usage: make_seeds <media folder> <fixture folder> <seed folder>

#include "AudioFixture.h"
#include "H264Fixture.h"
#include "PhoneMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>

#include <cstdio>
#include <cstdlib>

namespace {

// The three folder arguments, set in main before the first seed function runs. The helpers below
// read them directly, so nothing here may be called earlier.
QString g_media;
QString g_fixtures;
QString g_seeds;

// A file that cannot be opened ends the program with status 1, so callers need no error path. An
// empty file is not an error here: it comes back as an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_seeds: cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return f.readAll();
}

// Stores one seed as <seed folder>/<target>/<name> and creates the folder on demand. An existing
// file of that name is replaced, so two seeds of one target need different names or the later one
// wins.
void seed(const char* target, const char* name, const QByteArray& bytes)
{
    const QString dir = g_seeds + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    // A short write counts as a failure too, since a seed cut by accident would no longer exercise
    // what its name promises. The result of mkpath needs no check of its own: without the folder
    // this open fails.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// The pts field marks the packet as configuration: ConfigPts stands where a picture has its time
// stamp. The parameter sets of the fixture travel together in this one packet.
QByteArray config(const H264Fixture& f)
{
    return H264Fixture::packet(H264Fixture::ConfigPts, f.configPayload());
}

// One packet for each of the first count pictures, stamped in steps of 33333 from firstPts. With
// firstPts 2 the stamps are 66666, 99999 and so on, which lets a second stream carry on after two
// pictures of a first one.
QByteArray frames(const QList<QByteArray>& payloads, int count, int firstPts = 0)
{
    QByteArray out;
    // Both limits hold, so a count above the number of pictures takes them all; the callers pass
    // 99 for that.
    for (int i = 0; i < payloads.size() && i < count; ++i)
        out += H264Fixture::packet(quint64(firstPts + i) * 33333, payloads[i]);
    return out;
}

// Ends the program when the fixture refuses the stream, so the callers can use the returned
// payloads without checking them.
H264Fixture h264(const QString& path)
{
    H264Fixture f;
    if (!f.load(path)) {
        std::fprintf(stderr, "make_seeds: %s is not a usable H.264 stream\n", qPrintable(path));
        std::exit(1);
    }
    return f;
}

// HEVC Annex-B cut the way the phone sends it: parameter sets (VPS, SPS,
// PPS) in the configuration packet, one packet per picture (a picture starts
// at a slice with first_slice_segment_in_pic_flag set, or at an access unit
// delimiter).
void cutHevc(const QByteArray& stream, QByteArray* configPayload, QList<QByteArray>* pictures)
{
    // Offsets of the four-byte start codes 00 00 00 01. After a hit, i += 3 and the loop's own
    // step move past the code. A three-byte start code is not a cut here; the unit behind it stays
    // attached to the one before.
    QList<int> starts;
    for (int i = 0; i + 3 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 0 && stream[i + 3] == 1) {
            starts << i;
            i += 3;
        }
    }
    // A unit runs from its own start code up to the next one, the last up to the end of the
    // stream. The start code stays part of the unit, and bytes in front of the first one are
    // dropped.
    for (int n = 0; n < starts.size(); ++n) {
        const int end = n + 1 < starts.size() ? starts[n + 1] : stream.size();
        const QByteArray nal = stream.mid(starts[n], end - starts[n]);
        // Four bytes of start code, two of unit header and one of payload: nal[6], read below,
        // must exist.
        if (nal.size() < 7)
            continue;
        // The unit type is the six bits below the top bit of the first header byte: 0x40 gives 32
        // (VPS), 0x42 gives 33 (SPS), 0x44 gives 34 (PPS).
        const int type = (uchar(nal[4]) >> 1) & 0x3F;
        // Parameter sets are collected from the whole stream, so sets repeated between pictures
        // end up in the configuration too and not in a picture packet.
        if (type >= 32 && type <= 34) {
            *configPayload += nal;
        } else if (type == 35 || (type < 32 && (uchar(nal[6]) & 0x80)) || pictures->isEmpty()) {
            // The very first unit outside the parameter sets opens a packet whatever its type, so
            // the branch below can rely on last() having an element.
            pictures->append(nal);
        } else {
            // What remains belongs to the picture already begun, for example its further slices or
            // supplemental data.
            pictures->last() += nal;
        }
    }
}

// Each element is a whole frame with its ADTS header in front, which withCrc relies on when it
// edits header bytes by position.
QList<QByteArray> adts(const QString& path)
{
    AudioFixture f;
    if (!f.load(AudioFixture::Format::Aac, path)) {
        std::fprintf(stderr, "make_seeds: %s is not an ADTS stream\n", qPrintable(path));
        std::exit(1);
    }
    return f.adtsFrames();
}

// The default count is simply larger than any list used here and means all frames. A count beyond
// the list is harmless.
QByteArray joined(const QList<QByteArray>& frames, int count = 1 << 30)
{
    QByteArray out;
    for (int i = 0; i < frames.size() && i < count; ++i)
        out += frames[i];
    return out;
}

// The same frames with protection_absent cleared and two CRC bytes after
// each header.
QByteArray withCrc(const QList<QByteArray>& frames)
{
    QByteArray out;
    // The loop variable is a copy on purpose: the header is edited in place, and the caller's
    // frames are used again for other seeds.
    for (QByteArray f : frames) {
        // The length field of an ADTS header counts the whole frame, header and CRC included, so
        // it grows by the two inserted bytes. It has 13 bits, so the new length must stay below
        // 8192.
        const int length = f.size() + 2;
        // The lowest bit of the second byte is protection_absent; cleared, it announces a CRC, as
        // when 0xF1 becomes 0xF0.
        f[1] = char(uchar(f[1]) & 0xFE);
        // The 13 bits are spread over three bytes: two in byte 3, eight in byte 4, three at the
        // top of byte 5. A 300-byte frame gets length 302, which gives 0, 0x25 and 6, the last
        // stored as 0xC0. The masks keep the neighbouring header bits.
        f[3] = char((uchar(f[3]) & 0xFC) | (length >> 11));
        f[4] = char((length >> 3) & 0xFF);
        f[5] = char((uchar(f[5]) & 0x1F) | ((length & 7) << 5));
        // The header without CRC is seven bytes long, so the CRC goes in at offset 7. The value is
        // fixed filler, not computed from the frame.
        f.insert(7, QByteArray::fromHex("5A5A"));
        out += f;
    }
    return out;
}

void videoSeeds()
{
    const H264Fixture portrait = h264(g_media + "/h264_portrait.h264");
    const H264Fixture landscape = h264(g_media + "/h264_landscape.h264");
    const H264Fixture phone = h264(g_fixtures + "/video.h264");
    const char* t = "fuzz_videostream_h264";
    seed(t, "portrait", config(portrait) + frames(portrait.framePayloads(), 99));
    seed(t, "landscape_bframes", config(landscape) + frames(landscape.framePayloads(), 99));
    seed(t, "phone_first_frames", config(phone) + frames(phone.framePayloads(), 2));
    // SPS and PPS in packets of their own, merged by the reader.
    const QByteArray cfg = portrait.configPayload();
    // The search begins at 4 to skip the start code of the first unit, so it finds where the
    // second unit starts. The split needs a configuration of two units, both with four-byte start
    // codes.
    const int second = cfg.indexOf(QByteArray::fromHex("00000001"), 4);
    seed(t, "config_in_two_packets",
         H264Fixture::packet(H264Fixture::ConfigPts, cfg.left(second))
             + H264Fixture::packet(H264Fixture::ConfigPts, cfg.mid(second)) + frames(portrait.framePayloads(), 2));
    // Zero-length payloads in both roles: one between configuration and first picture, and one
    // marked as configuration at the very end.
    seed(t, "empty_packets",
         config(portrait) + H264Fixture::packet(1, QByteArray()) + frames(portrait.framePayloads(), 2)
             + H264Fixture::packet(H264Fixture::ConfigPts, QByteArray()));
    // The second stream starts at picture number 2, so its stamps 66666 and 99999 follow the 0 and
    // 33333 of the first and time does not run backwards at the change.
    seed(t, "size_change", config(portrait) + frames(portrait.framePayloads(), 2) + config(landscape)
                               + frames(landscape.framePayloads(), 2, 2));
    seed(t, "no_config", frames(portrait.framePayloads(), 3));
    // Pictures the renderer's conversion turns into 8-bit limited-range 4:2:0.
    const H264Fixture fullRange = h264(g_media + "/h264_fullrange.h264");
    const H264Fixture chroma422 = h264(g_media + "/h264_422.h264");
    seed(t, "full_range", config(fullRange) + frames(fullRange.framePayloads(), 2));
    seed(t, "chroma_422", config(chroma422) + frames(chroma422.framePayloads(), 2));
    // The pushed-jar road sends the device-information header first.
    seed("fuzz_deviceinfo", "header_then_video",
         PhoneMessage::deviceInfoHeader(QStringLiteral("Fake Phone"), QSize(64, 112)) + config(portrait)
             + frames(portrait.framePayloads(), 1));

    QByteArray hevcConfig;
    QList<QByteArray> hevcPictures;
    cutHevc(readFile(g_media + "/hevc_portrait.hevc"), &hevcConfig, &hevcPictures);
    // A stream without four-byte start codes would leave both outputs empty; stopping here avoids
    // seeds that hold no picture at all.
    if (hevcConfig.isEmpty() || hevcPictures.isEmpty()) {
        std::fprintf(stderr, "make_seeds: no HEVC parameter sets or pictures\n");
        std::exit(1);
    }
    const QByteArray hevcCfg = H264Fixture::packet(H264Fixture::ConfigPts, hevcConfig);
    seed("fuzz_videostream_hevc", "portrait", hevcCfg + frames(hevcPictures, 99));
    seed("fuzz_videostream_hevc", "first_picture", hevcCfg + frames(hevcPictures, 1));
    seed("fuzz_videostream_hevc", "empty_packets",
         hevcCfg + H264Fixture::packet(7, QByteArray()) + frames(hevcPictures, 2));
    // Fresh variables are needed, since cutHevc appends to what it is given: reusing the ones
    // above would mix two streams.
    QByteArray tenBitConfig;
    QList<QByteArray> tenBitPictures;
    cutHevc(readFile(g_media + "/hevc_10bit.hevc"), &tenBitConfig, &tenBitPictures);
    seed("fuzz_videostream_hevc", "ten_bit",
         H264Fixture::packet(H264Fixture::ConfigPts, tenBitConfig) + frames(tenBitPictures, 2));
}

// Unlike video, the audio seeds have no packet headers: AAC is a plain run of ADTS frames, PCM the
// bare samples.
void audioSeeds()
{
    const char* t = "fuzz_audiosocket_aac";
    const QList<QByteArray> tone = adts(g_media + "/tone.aac");
    const QList<QByteArray> silence = adts(g_media + "/silence.aac");
    seed(t, "tone", joined(tone));
    seed(t, "silence", joined(silence));
    seed(t, "one_silent_frame", joined(silence, 1));
    seed(t, "tone_48k", joined(adts(g_media + "/tone48k.aac")));
    seed(t, "mono", joined(adts(g_media + "/mono.aac")));
    seed(t, "with_crc", withCrc(tone.mid(0, 3)));
    // The junk ends in FF F1, which looks like the beginning of an ADTS header, directly in front
    // of the real one. A reader that trusts the first sync word it meets starts two bytes too
    // early.
    seed(t, "garbage_in_front", QByteArray::fromHex("0102030405FFF1") + joined(tone, 3));
    // A frame that is nothing but its header: the low bits of 0x80, then 0x00 and the top three
    // bits of 0xFF give a frame length of 7, exactly the header size.
    seed(t, "header_only_frame", QByteArray::fromHex("FFF1508000FFFC") + joined(tone, 2));
    seed(t, "phone_fixture", joined(adts(g_fixtures + "/audio.aac"), 4));

    const char* p = "fuzz_audiosocket_pcm";
    const QByteArray pcm = readFile(g_media + "/tone.pcm");
    seed(p, "one_chunk", pcm.left(4096));
    // The three extra bytes make the total odd, so the input ends inside a 16-bit sample.
    seed(p, "two_chunks_and_odd_bytes", pcm.left(8192 + 3));
    seed(p, "silence_then_tone", QByteArray(4096, '\0') + pcm.left(4096));
}

void controlSeeds()
{
    QJsonObject capability{{"buildDeviceName", "TV304A"},
                           {"majorProtocol", "1"},
                           {"minorProtocol", "2"},
                           {"limit60", "1"},
                           {"supportBitAndSounce", "1"},
                           {"set_sound_dts_type", "1"},
                           {"support_audio_quick_mode", "1"},
                           {"private_mode_switch", "1"},
                           {"add_earphone_dts", "1"},
                           {"change_ridodez_resolution", "1"},
                           {"support_dts_external_effect", "1"},
                           {"support_high_fps", "1"}};
    // The capability list goes into the state as a text value, not as a nested object, so the
    // outer JSON carries it with its quotes escaped.
    const QString capabilityText = QString::fromUtf8(QJsonDocument(capability).toJson(QJsonDocument::Compact));
    QJsonObject state{{"expandingsionStatus", "1"},
                      {"screenoffMirrorStatus", "0"},
                      {"smallMirrorStatus", "1"},
                      {"vemkoMirrorDebugSwitchStatus", "0"},
                      {"currentPhonerateNum", "120"},
                      {"checkInfoWithPCForRidOdez", capabilityText},
                      {"currentUSB_type", "3.0"},
                      {"BitrateForCurrentMirrotType", "2"},
                      {"soundForCurrentMirrotType", "1"},
                      {"set_sound_dts_type", "4"},
                      {"private_mode_switch", "0"}};
    const QByteArray stateJson = QJsonDocument(state).toJson(QJsonDocument::Compact);

    const char* t = "fuzz_msgreceiver";
    // All messages back to back in one stream, ending with two bare frames; 0xC8 is the type the
    // seeds below call unknown. The accented letter makes the clipboard text longer in UTF-8 than
    // in characters.
    const QByteArray all = PhoneMessage::heartbeat() + PhoneMessage::clipboard(QStringLiteral("h\u00e9llo"))
                           + PhoneMessage::package("com.example.game", "MainActivity", true, false)
                           + PhoneMessage::inputFocus(true) + PhoneMessage::appSwitchBlocked(true)
                           + PhoneMessage::screenSize(2400, 1080) + PhoneMessage::state(state)
                           + PhoneMessage::frame(6, "x") + PhoneMessage::frame(0xC8, "AB");
    seed(t, "every_message", all);
    seed(t, "heartbeat", PhoneMessage::heartbeat());
    seed(t, "package", PhoneMessage::package("com.example.game", "MainActivity", false, true));
    seed(t, "screen_size", PhoneMessage::screenSize(1080, 2400));
    seed(t, "state", PhoneMessage::state(state));
    seed(t, "clipboard", PhoneMessage::clipboard(QStringLiteral("text")));
    // The heartbeat behind the unknown type shows whether the position in the stream survives a
    // message that is passed over.
    seed(t, "unknown_type_then_heartbeat", PhoneMessage::frame(0xC8, "AB") + PhoneMessage::heartbeat());
    // The JSON alone is far longer than 40 bytes, so the stream stops in the middle of a message.
    seed(t, "cut_message", PhoneMessage::state(state).left(40));

    seed("fuzz_phonestate", "state", stateJson);
    seed("fuzz_phonestate", "capability", capabilityText.toUtf8());
    QJsonObject both = capability;
    // Insert replaces a key that is already there, so the state wins where both have it:
    // set_sound_dts_type changes from 1 to 4, private_mode_switch from 1 to 0.
    for (auto it = state.begin(); it != state.end(); ++it)
        both.insert(it.key(), it.value());
    seed("fuzz_phonestate", "both", QJsonDocument(both).toJson(QJsonDocument::Compact));
    // The same keys as above, but with numbers and a boolean where the other seeds have strings.
    seed("fuzz_phonestate", "numbers_not_texts", R"({"BitrateForCurrentMirrotType":2,"majorProtocol":1,"limit60":true})");
    // A repeated key with an object value: Qt's parser leaks the first one.
    const QByteArray repeated = R"({"currentUSB_type":{"a":"1"},"currentUSB_type":{"a":"2"},"limit60":"1"})";
    seed("fuzz_phonestate", "repeated_nested_key", repeated);
    // Handed over as text, because a QJsonObject holds one value per key and would lose the
    // repetition.
    seed("fuzz_msgreceiver", "repeated_nested_key", PhoneMessage::stateText(QString::fromUtf8(repeated)));

    const char* d = "fuzz_deviceinfo";
    seed(d, "header", PhoneMessage::deviceInfoHeader(QStringLiteral("Fake Phone"), QSize(288, 512)));
    seed(d, "long_name", PhoneMessage::deviceInfoHeader(QString(70, QLatin1Char('n')), QSize(1080, 2400)));
    // Four characters that take twelve bytes in UTF-8, so a length in characters and one in bytes
    // differ.
    seed(d, "utf8_name", PhoneMessage::deviceInfoHeader(QStringLiteral("\u6d4b\u8bd5\u624b\u673a"), QSize(720, 1600)));
    seed(d, "zero_size", PhoneMessage::deviceInfoHeader(QStringLiteral("Z"), QSize(0, 0)));
    seed(d, "short", PhoneMessage::deviceInfoHeader(QStringLiteral("S"), QSize(1, 1)).left(67));
}

void textSeeds()
{
    const char* a = "fuzz_aespadding";
    // Behind the leading byte stands one 16-byte block: three letters and thirteen bytes of value
    // 13, as PKCS7 pads.
    seed(a, "pkcs7", QByteArray(1, '\x01') + "abc" + QByteArray(13, '\x0d'));
    // PKCS7 adds a full block of sixteens when the data already fills its blocks; removing it
    // leaves nothing here.
    seed(a, "pkcs7_whole_block", QByteArray(1, '\x01') + QByteArray(16, '\x10'));
    // The last byte claims 17 bytes of padding, more than the 16 a block holds.
    seed(a, "pkcs7_bad", QByteArray(1, '\x01') + "abcdefghijklmno" + QByteArray(1, '\x11'));
    // The zeros are built by count, since a string literal appended here would end at its first
    // zero byte.
    seed(a, "zero", QByteArray(1, '\x00') + "abc" + QByteArray(13, '\0'));
    // ISO padding: 0x80 marks the end of the data, and zeros fill the block, 3 + 1 + 12 = 16.
    seed(a, "iso", QByteArray(1, '\x02') + "abc" + QByteArray(1, '\x80') + QByteArray(12, '\0'));

    const char* v = "fuzz_versioncheck";
    // Eight bytes precede the JSON in the decrypted answers of this target. The harness asks with
    // version 312, so the 400 here is higher.
    const QByteArray answer = QByteArray("01234567") + R"({"code":0,"message":"query success","data":{"tool_version_code":400}})";
    // The harness tests the lowest bit of the first byte: 1 makes it encrypt the rest itself, so
    // these seeds can stay readable.
    seed(v, "newer_tool", QByteArray(1, '\x01') + answer);
    // The version comes as a string instead of a number, and equals the 312 the harness asks with.
    seed(v, "config_code", QByteArray(1, '\x01') + QByteArray("01234567")
                               + R"({"code":0,"message":"success","data":{"config_version_code":"312"}})");
    seed(v, "failure", QByteArray(1, '\x01') + QByteArray("01234567") + R"({"code":1,"message":"error"})");
    seed(v, "repeated_nested_key", QByteArray(1, '\x01') + QByteArray("01234567")
                                       + R"({"code":0,"message":"success","data":{},"data":{"tool_version_code":1}})");
    // The body as it comes: hexadecimal of the same cipher, here made by
    // openssl with the harness's key pair.
    QProcess openssl;
    // Key and start vector must match kKey and kToken in fuzz_versioncheck.cpp, or the harness
    // cannot decrypt this seed. Passed as -K and -iv they are used directly, so the output has no
    // salt header; openssl adds PKCS7 padding by default.
    openssl.start(QStringLiteral("openssl"),
                  {"enc", "-aes-128-cbc", "-K", QByteArray("fuzzVersionKey16").toHex(), "-iv",
                   QByteArray("fuzzVersionTok16").toHex()});
    // Without openssl this one seed is left out and the rest are still written.
    if (openssl.waitForStarted(5000)) {
        openssl.write(answer);
        // openssl writes the last, padded block once its input ends; with the channel left open it
        // would keep waiting for more.
        openssl.closeWriteChannel();
        openssl.waitForFinished(10000);
        const QByteArray cipher = openssl.readAllStandardOutput();
        if (!cipher.isEmpty())
            seed(v, "body", QByteArray(1, '\x00') + cipher.toHex());
    }
    // Forty hexadecimal digits are 20 bytes, which is not a multiple of the 16-byte cipher block.
    seed(v, "body_not_blocks", QByteArray(1, '\x00') + QByteArray(40, 'a'));

    const char* s = "fuzz_settings";
    // The harness writes the same bytes to config.ini and userdata.ini, so keys of both files can
    // stand together in one seed.
    seed(s, "every_key",
         "[common]\nAdbPath=/usr/bin/adb\nCodecOptions=-\nLogLevel=info\nmipmap=1\nPushFilePath=/sdcard/\n"
         "ServerPath=/data/local/tmp/solvanestudio-server.jar\nServerVersion=1.15\nUseDesktopOpenGL=-1\n"
         "LocalAesKey=0123456789abcdef\nLocalAesIv=fedcba9876543210\nServerAesKey=0123456789abcdef\n"
         "AuthTokenId=fedcba9876543210\nUniqueKey=u1\nVersionCheckUrl=http://127.0.0.1:1/check\n"
         "anchorModeNotice=true\naudio_effect=3\naudio_source=2\nauto_connect=false\nBitRateIndex=2\n"
         "Brightness=0.5\nconfig_version=312\nConstrast=0.08\ndisplay_change=0\ndisplay_qua=3\nEncodeIndex=0\n"
         "Exposure=0\nfirst_notice=true\nFPSIndex=1\nFramelessWindow=false\nFrameRateIndex=5\ngamma_size=0\n"
         "high_fps=false\nHueAdjust=180\nkeyboard_alpha=80\nMaxSizeIndex=4\nmouse_controll=50\n"
         "MouseControlNeverAsk=false\nrecord_logo=true\nrecord_notice_again=false\nRecordFormatIndex=0\n"
         "RecordPath=/home/user/Videos/QVX\nROTATIONIndex=0\nShaprness=0.1\nsingle_window=false\n"
         "Stauration=0\ntool_version=312\nVideoContent=1\n");
    // Values a person might type: a word where a number is usual, a boolean written as true
    // instead of 1, a path in raw UTF-8 bytes, and a key under a foreign group.
    seed(s, "hand_typed",
         "[common]\nConstrast=0.3\naudio_source=abc\nHueAdjust=90\nrecord_logo=false\nVideoContent=1\n"
         "RecordPath=/data/\xe5\xbd\x95\nmipmap=true\n[other]\nBitRateIndex=1\n");
    // Notations QSettings gives a meaning of its own: typed values behind an @, quotes, comma
    // lists, a backslash in a key and a percent escape. Doubled backslashes reach the file as
    // single ones, for QSettings to decode.
    seed(s, "qt_forms",
         "[common]\nBrightness=@Variant(\\0\\0\\0\\x87?\\0\\0\\0)\nRecordPath=@ByteArray(/tmp/x)\n"
         "MaxSizeIndex=@Size(3 4)\nServerPath=\"quoted, with comma\"\nLogLevel=a, b, c\n"
         "common\\FPSIndex=2\n%U4E2D=1\n");
    // A serialised value that makes Qt's reader ask for more memory than
    // there is (found by this target): the file is set aside.
    seed(s, "damaged_variant",
         "[common]\nBitRateIndex=7\nBrightness=@Variant(\\0\\0\\0\\\xd4" "1\xdd" "witex=@Size(3 4)\n");
}

void keyMapSeeds()
{
    const char* k = "fuzz_keymapfile";
    // The pieces join into a single JSON text without line breaks. KMT_CLICK appears in three
    // shapes: with two entries in posArray, with one, and without the array under smallEyes.
    const QByteArray everyKind = R"({"default":true,"keyMapNodes":[)"
        R"({"key":"Key_F","pos":{"x":0.25,"y":0.5},"posArray":[{"x":0.25,"y":0.5},{"x":0.75,"y":0.5}],"switchMap":false,"type":"KMT_CLICK"},)"
        R"({"key":"Key_Q","pos":{"x":0.3,"y":0.3},"type":"KMT_CLICK_TWICE"},)"
        R"({"key":"Key_R","clickNodes":[{"delay":100,"pos":{"x":0.1,"y":0.1}},{"delay":50,"pos":{"x":0.9,"y":0.9}}],"type":"KMT_CLICK_MULTI"},)"
        R"({"key":"Key_E","startPos":{"x":0.2,"y":0.5},"endPos":{"x":0.8,"y":0.5},"type":"KMT_DRAG"},)"
        R"({"centerPos":{"x":0.16,"y":0.75},"downKey":"Key_S","downOffset":0.2,"leftKey":"Key_A","leftOffset":0.1,)"
        R"("rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_W","upOffset":0.37},)"
        R"({"key":"LeftButton","pos":{"x":0.85,"y":0.6},"posArray":[{"x":0.85,"y":0.6}],"switchMap":false,"type":"KMT_CLICK"}],)"
        R"("mouseMoveMap":{"speedRatio":7,"startPos":{"x":0.57,"y":0.26},)"
        R"("smallEyes":{"key":"Key_Alt","pos":{"x":0.8,"y":0.3},"switchMap":false,"type":"KMT_CLICK"}},)"
        R"("switchKey":"Key_QuoteLeft"})";
    seed(k, "every_kind", QByteArray(1, '\x01') + everyKind);
    seed(k, "middle_button", QByteArray(1, '\x03') + R"({"keyMapNodes":[],"switchKey":"MiddleButton"})");
    // The file written for a map that exists nowhere, under the default key
    // pair (the plain text is Qt's indented JSON).
    seed(k, "default_file", QByteArray(1, '\x00')
             + "f14a729264a3ce91193333ff0948c3bf31f270c206334a2f2231804c851df626de367659ff1c0333cd6b99c2"
               "1dc6d31442f6f16240cab0c74bb9db17e3105bc19b812e0e1b3a20d85967d34dedf47187");
    // A repeated key with an object value: Qt's parser leaks the first one.
    seed(k, "repeated_nested_key", QByteArray(1, '\x01')
             + R"({"mouseMoveMap":{"speedRatio":7},"mouseMoveMap":{"speedRatio":7},"switchKey":"Key_QuoteLeft"})");
    // The same leading byte as the encrypted file above, but followed by plain JSON, whose braces
    // and quotes are not hexadecimal digits.
    seed(k, "not_hexadecimal", QByteArray(1, '\x00') + "{\"switchKey\":\"Key_QuoteLeft\"}");
}


// The recorder harness's script (fuzz_recorder.cpp): three header bytes,
// the first picture, then events.
class RecorderScript
{
public:
    // The container takes the two lowest bits and is a number, not a flag, so just one may be
    // given. The flags fill bits 2 to 5, and bits 6 and 7 stay free for the rotation.
    enum Mode { Mp4 = 0, Mkv = 1, Avi = 2, Sound = 0x04, Aac = 0x08, Logo = 0x10, Wireless = 0x20 };
    // The frame rates share the two lowest bits as a number from 0 to 3, so they must not be
    // combined with each other; the remaining values are flags.
    enum Options { Fps60 = 1, Fps90 = 2, Fps120 = 3, AudioLink = 0x10, SlowPc = 0x20, IntelHardware = 0x40 };
    // Picture formats by their place in the harness's table.
    enum Format { Yuv420 = 0, Yuvj420 = 1, Yuv422 = 2, Yuv444 = 4, Yuv420p10 = 6, Yuv444p10 = 8, Yuv420p9 = 9,
                  Yuv422p12 = 13, Yuv420p14 = 15, Gray = 18, Gray10 = 19, Gbr = 21, Gbr10 = 23 };

    RecorderScript(int mode, int rotation, int options, int screen)
    {
        // Rotation must be 0 to 3 to fit the top two bits. Mkv, Sound, Aac, Logo and Wireless add
        // up to 0x3D; with rotation 1 the byte is 0x7D.
        m_bytes += char(mode | (rotation << 6));
        m_bytes += char(options);
        m_bytes += char(screen);
    }
    // The first picture has no event byte; fullRange and pts mode go in the flags.
    RecorderScript& picture(int width, int height, int format, int flags = 0, const QByteArray& pattern = {})
    {
        // Because the first picture goes without an event byte, picture() has to be the first call
        // on a script. A sound or pause before it would put its event number where the width is
        // expected.
        if (m_pictures++ > 0)
            m_bytes += char(0);
        side(width);
        side(height);
        m_bytes += char(format);
        m_bytes += char(flags);
        // One byte of length, so a pattern may have at most 255 bytes; zero means none follows.
        m_bytes += char(pattern.size());
        m_bytes += pattern;
        return *this;
    }
    // The count is two bytes, high byte first: 48000 becomes BB 80. Above 65535 the upper bits
    // would be lost. The stream follows without a length of its own and may be shorter than the
    // count, as in the slow-PC seed with 8 bytes for 4000.
    RecorderScript& sound(int bytes, int kind, const QByteArray& stream = {})
    {
        m_bytes += char(1);
        m_bytes += char(bytes >> 8);
        m_bytes += char(bytes & 0xFF);
        m_bytes += char(kind);
        m_bytes += stream;
        return *this;
    }
    RecorderScript& pause(int ms)
    {
        m_bytes += char(2);
        // Stored in steps of two milliseconds to fit a byte: 340 becomes 170. An odd value is
        // rounded down, and 511 is the longest pause.
        m_bytes += char(ms / 2);
        return *this;
    }
    RecorderScript& frameTimes(int n)
    {
        m_bytes += char(3);
        m_bytes += char(n);
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    // Writes a side, less one, as two bytes with the high byte first. 108 becomes 00 6B; 2160
    // becomes 0x8000 + 2159, that is 88 6F. The side must be at least 1, as zero would wrap to FF
    // FF.
    void side(int v)
    {
        // Up to 512 in the small range, larger ones in the other.
        const int raw = v <= 512 ? v - 1 : 0x8000 + v - 1;
        m_bytes += char(raw >> 8);
        m_bytes += char(raw & 0xFF);
    }
    QByteArray m_bytes;
    int m_pictures = 0;
};

void recorderSeeds()
{
    using R = RecorderScript;
    const char* t = "fuzz_recorder";
    // Eight pattern bytes shared by several pictures below; a picture without a pattern sends
    // length 0 instead.
    const QByteArray stripes = QByteArray::fromHex("10eb80801050f0a0");
    // Quick-mode sound: half a second of tone places the sound, then
    // pictures in the formats of H.264 and HEVC, a size change, a pause
    // long enough to be filled with silence.
    seed(t, "mp4_pcm_formats",
         R(R::Mp4 | R::Sound | R::Logo | R::Wireless, 0, R::Fps60 | R::AudioLink, 0)
             .picture(108, 240, R::Yuv420, 0, stripes)
             .sound(48000, 1).sound(48000, 1)
             .picture(108, 240, R::Yuv420p10)
             .picture(108, 240, R::Yuvj420, 1)
             .sound(8192, 0)
             .picture(240, 108, R::Yuv444)
             .pause(340)
             .sound(16384, 1)
             .picture(97, 211, R::Gray10, 0, stripes)
             .sound(4096, 2)
             .frameTimes(3)
             .bytes());
    // Found by this harness: a watermarked recording lost every picture
    // after the stream changed its pixel format at the same size (the
    // filter graphs were rebuilt for a new size only).
    seed(t, "format_change_same_size",
         R(R::Mkv | R::Logo | R::Wireless, 2, R::Fps60, 0)
             .picture(108, 240, R::Yuv420, 0, stripes)
             .picture(108, 240, R::Yuv420p10, 0, stripes)
             .picture(108, 240, R::Yuvj420, 1)
             .picture(108, 240, R::Yuv444)
             .picture(108, 240, R::Gbr)
             .frameTimes(2)
             .bytes());
    // AAC sound decoded by the audio socket, Matroska, the picture turned.
    const QList<QByteArray> tone = adts(g_media + "/tone.aac");
    // Joined once and sent twice in the next seed. Its size goes into the two-byte count of
    // sound(), so the tone must stay below 65536 bytes.
    const QByteArray toneStream = joined(tone);
    seed(t, "mkv_aac_turned",
         R(R::Mkv | R::Sound | R::Aac | R::Logo | R::Wireless, 1, R::Fps90 | R::AudioLink, 0)
             .picture(240, 108, R::Yuv420)
             .sound(toneStream.size(), 7, toneStream)
             .picture(240, 108, R::Yuv422, 0, stripes)
             .picture(109, 241, R::Yuv444p10)
             .sound(toneStream.size(), 3, toneStream)
             .picture(64, 112, R::Gbr)
             .bytes());
    // No sound: the pictures come from the frame buffer's copies; odd and
    // tiny sizes, RGB, 12 and 14 bits, and one picture of 4K.
    seed(t, "avi_picture_only_sizes",
         R(R::Avi | R::Wireless, 2, R::Fps120, 0)
             .picture(64, 112, R::Yuv420)
             .picture(1, 1, R::Yuv420)
             .picture(3, 5, R::Yuv422p12, 0, stripes)
             .picture(511, 7, R::Gbr10)
             .picture(2160, 3840, R::Yuv420)
             .picture(33, 17, R::Yuv420p14)
             .picture(64, 112, R::Yuv420p9, 4)
             .frameTimes(4)
             .bytes());
    // A wired session: a picture of the phone's full screen is not recorded;
    // the screen turned, rotation by the picture's own orientation.
    seed(t, "wired_turned_screen",
         R(R::Mp4 | R::Logo, 0, R::Fps60, 5)
             .picture(120, 56, R::Yuv420)
             .picture(56, 120, R::Yuv420)
             .picture(120, 56, R::Yuvj420, 1)
             .picture(200, 120, R::Gray)
             .frameTimes(2)
             .bytes());
    // The hardware encoder asked for on an Intel adapter: it cannot open
    // here, the software encoder takes its NV12 input; sound set on but no
    // sound connection; time stamps repeated and missing.
    seed(t, "nv12_input_no_sound_link",
         R(R::Mkv | R::Sound | R::Wireless, 0, R::Fps60 | R::IntelHardware, 1)
             .picture(72, 160, R::Yuv420)
             .picture(72, 160, R::Yuv420, 2)
             .picture(72, 160, R::Yuv444, 4)
             .picture(160, 72, R::Yuv420p10)
             .frameTimes(3)
             .bytes());
    // A slow PC, no watermark, sound that starts late and is silence in part.
    seed(t, "slow_pc_late_sound",
         R(R::Mp4 | R::Sound | R::Wireless, 3, R::AudioLink | R::SlowPc, 3)
             .picture(90, 200, R::Yuv420)
             .frameTimes(5)
             .sound(32768, 0).sound(32768, 1).sound(32768, 2)
             .picture(90, 200, R::Yuv422)
             .sound(4000, 3, QByteArray::fromHex("00107fff80000123"))
             .bytes());
}

} // namespace

// Status 2 means wrong usage; the helpers leave with 1 when a file cannot be read or written.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Counted after the application object exists, because Qt takes argc by reference and removes
    // options it knows itself.
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_seeds <media folder> <fixture folder> <seed folder>\n");
        return 2;
    }
    g_media = QString::fromLocal8Bit(argv[1]);
    g_fixtures = QString::fromLocal8Bit(argv[2]);
    g_seeds = QString::fromLocal8Bit(argv[3]);
    // The six groups share nothing but the folders, so their order is free. A failure in one ends
    // the program, leaving the seeds already written in place.
    videoSeeds();
    audioSeeds();
    controlSeeds();
    textSeeds();
    keyMapSeeds();
    recorderSeeds();
    return 0;
}
