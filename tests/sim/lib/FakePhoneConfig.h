#pragma once
// What a FakePhone does: its road to the PC, what it sends and how it
// answers. A plain record, copied into the phone when it is made.

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

struct FakePhoneConfig {
    // How the three connections come about, and their order:
    //   Activity  the projection activity: phone connects to pcHost:port,
    //             video, audio, control; no header
    //   PushedJar the pushed server jar over the reverse tunnel: phone connects,
    //             video, control, audio; 68-byte header first on video
    //   Wireless  as Activity, to the PC's network address
    //   Forward   the server jar over the forward tunnel: the phone listens on
    //             127.0.0.1:port and the PC connects video, audio, control; on
    //             video one leading byte, then the 68-byte header
    // The connecting roads open each connection only after the one before it
    // is established, because the PC sorts them by order of arrival.
    enum class Road { Activity, PushedJar, Wireless, Forward };
    enum class Audio { None, Pcm, Aac };

    Road road = Road::Activity;
    QString pcHost = QStringLiteral("127.0.0.1");
    quint16 port = 27183;
    quint16 triggerPort = 0;          // 0: any free port (FakePhone::triggerPort)
    int connectTimeoutMs = 5000;      // per connection on the connecting roads

    // Device-information header of the server-jar roads.
    QString deviceName = QStringLiteral("Fake Phone");
    QSize frameSize{288, 512};        // the video fixture's size
    bool sendHeader = true;
    QByteArray headerOverride;        // sent instead of the 68 bytes when not empty
    bool sendLeadByte = true;         // forward road only

    // Media, started when all three connections stand.
    bool sendVideo = true;
    QString videoFile;                // empty: H264Fixture::defaultPath()
    int fps = 30;
    bool loopVideo = true;            // false: stop after the last frame
    Audio audio = Audio::Aac;
    QString audioFile;                // empty: AudioFixture::defaultPath()

    // Phone messages on the control connection.
    int heartbeatMs = 2000;           // first beat when the session stands; 0: none
    QList<QByteArray> messagesOnConnect; // written once the session stands (PhoneMessage)
    QString clipboard;                // the phone's clipboard
    bool answerGetClipboard = true;   // GetClipboard -> clipboard message; SetClipboard sets it
};
