// The local video player: files made with ffmpeg decode into RGB32 pictures
// on the player's thread; every failure ends with videoStop alone.

#include "VideoPlayer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Plays small generated clips on the player's own thread and checks the number, order, size and
// format of the pictures, the thread they are sent from, and that the stop signal comes exactly
// once. initTestCase makes the clips with the ffmpeg command, which must be on the path; each row
// of play then names a clip and the pictures it should give.
Q_DECLARE_METATYPE(QList<QSize>)

class TestVideoPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void play_data();
    void play();

private:
    QTemporaryDir m_dir;
};

static bool ffmpeg(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
    // waitForFinished is also false when the program could not be started or took over two
    // minutes. The exit code means something only after a normal exit, so that is checked first.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestVideoPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10", "-t", "1", "-pix_fmt", "yuv420p",
                    m_dir.filePath("p.mp4")}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine", "-t", "1", m_dir.filePath("a.m4a")}));
    // A raw stream whose picture shrinks half-way: two streams back to back.
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10", "-frames:v", "5", "-pix_fmt", "yuv420p",
                    "-c:v", "libx264", "-bf", "0", "-f", "h264", m_dir.filePath("big.h264")}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x96:rate=10", "-frames:v", "5", "-pix_fmt", "yuv420p",
                    "-c:v", "libx264", "-bf", "0", "-f", "h264", m_dir.filePath("small.h264")}));
    QFile big(m_dir.filePath("big.h264"));
    QFile small(m_dir.filePath("small.h264"));
    QFile both(m_dir.filePath("resize.h264"));
    QVERIFY(big.open(QIODevice::ReadOnly) && small.open(QIODevice::ReadOnly) && both.open(QIODevice::WriteOnly));
    // Raw H.264 has no container around it, and each encode begins with its own parameter sets and
    // key frame, so the joined bytes form one valid stream that changes size after five pictures.
    // The data is flushed when the file object goes out of scope.
    both.write(big.readAll() + small.readAll());
}

void TestVideoPlayer::play_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QString>("critical");
    QTest::addColumn<QList<QSize>>("sizes"); // picture sizes in order, as runs of (size, count)
    const QSize vga(320, 240);
    QTest::newRow("no path") << QString() << 0 << QString() << QList<QSize>();
    QTest::newRow("missing file") << "missing.mp4" << 0 << "Failed to open output file: No such file or directory "
                                  << QList<QSize>();
    QTest::newRow("audio only") << "a.m4a" << 0 << QString() << QList<QSize>();
    // Draining at the end gives the decoder's last pictures too.
    QTest::newRow("320x240, 10 frames") << "p.mp4" << 10 << QString() << QList<QSize>{vga, QSize(10, 0)};
    // Each picture is converted at its own size, never read past its end.
    QTest::newRow("size change mid-stream") << "resize.h264" << 10 << QString()
                                            << QList<QSize>{vga, QSize(5, 0), QSize(160, 96), QSize(5, 0)};
}

void TestVideoPlayer::play()
{
    QFETCH(QString, file);
    QFETCH(int, pictures);
    QFETCH(QString, critical);
    QFETCH(QList<QSize>, sizes);
    const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
    // Has to be registered before the player starts. The text must match in full, path included,
    // and the row fails if the message never comes.
    if (!critical.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(critical + path));

    VideoPlayer player;
    player.filePath = path;
    QList<QImage> images;
    QList<bool> onPlayerThread;
    // Queued, so the list is filled on the test's thread and needs no lock.
    connect(&player, &VideoPlayer::sigCreateVideoFrame, this,
            [&](QImage image) {
                images << image;
            },
            Qt::QueuedConnection);
    // Direct, so the lambda runs on the emitting thread and can tell which one that is. Its list
    // is read only after player.wait has ended that thread.
    connect(&player, &VideoPlayer::sigCreateVideoFrame, &player,
            [&](QImage) { onPlayerThread << (QThread::currentThread() == &player); }, Qt::DirectConnection);
    QSignalSpy stop(&player, &VideoPlayer::videoStop);
    player.start();
    QVERIFY(stop.wait(20000));
    // The thread must be finished before the player is destroyed. Pictures it sent late may still
    // sit in the event queue, so processEvents follows before anything is counted.
    QVERIFY(player.wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(stop.count(), 1);
    QCOMPARE(images.size(), pictures);
    QList<QSize> expected;
    // Unpacks the pairs, where the count is the width of every second entry: the size-change row
    // becomes five times 320x240, then five times 160x96.
    for (int i = 0; i + 1 < sizes.size(); i += 2)
        for (int k = 0; k < sizes[i + 1].width(); ++k)
            expected << sizes[i];
    QList<QSize> seen;
    for (const QImage& image : images) {
        seen << image.size();
        QCOMPARE(image.format(), QImage::Format_RGB32);
    }
    QCOMPARE(seen, expected);
    QVERIFY(!onPlayerThread.contains(false));
    if (pictures > 1)
        QVERIFY(images.first() != images.last()); // testsrc2 moves
}

QTEST_GUILESS_MAIN(TestVideoPlayer)
#include "tst_videoplayer.moc"
