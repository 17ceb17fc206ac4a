/*
 * Derives a recording's container from its file name and its picture size from the phone's screen,
 * the settings and a rendered frame. VideoRecorder keeps the container number and looks up the
 * muxer by muxerName; initVideoPara feeds longSide into recordSize, which gets the other side from
 * shortSide.
 */
#include "RecordLayout.h"

#include <QFileInfo>

int RecordLayout::containerType(const QString& fileName)
{
    if (fileName.size() < 4)
        return NoContainer;
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix == QLatin1String("mp4"))
        return Mp4;
    if (suffix == QLatin1String("mkv"))
        return Matroska;
    if (suffix == QLatin1String("avi"))
        return Avi;
    return NoContainer;
}

const char* RecordLayout::muxerName(int containerType)
{
    switch (containerType) {
    case Mp4:
        return "mp4";
    case Matroska:
        return "matroska";
    case Avi:
        return "avi";
    default:
        // An empty string, not null, because open passes it to strcmp; it matches no muxer, so
        // open fails there.
        return "";
    }
}

int RecordLayout::longSide(int bitRateIndex, bool lowComputer)
{
    if (bitRateIndex == 0 || lowComputer)
        return 1600;
    return 1920;
}

int RecordLayout::shortSide(const QSize& deviceSize, int longSide)
{
    // An unreported size of (-1, -1) also gives ratio 1, hence a square recording.
    const float ratio = deviceSize.height() != 0
                            ? static_cast<float>(deviceSize.width()) / static_cast<float>(deviceSize.height())
                            : 1.0f;
    const int side = static_cast<int>(static_cast<float>(longSide) * ratio);
    // Clearing the lowest bit makes the side even: 1170 x 2532 with long side 1920 gives 887.2,
    // then 887, then 886.
    return side & ~1;
}

QSize RecordLayout::recordSize(const QSize& deviceSize, int longSide, int rotationMode, const QSize& frameSize,
                               bool* isPortraitRecord)
{
    // The local variable hides the function of the same name, so the call needs the class name.
    const int shortSide = RecordLayout::shortSide(deviceSize, longSide);
    switch (rotationMode) {
    case 0:
        *isPortraitRecord = isPortrait(frameSize.width(), frameSize.height());
        return *isPortraitRecord ? QSize(shortSide, longSide) : QSize(longSide, shortSide);
    case 1:
        *isPortraitRecord = true;
        return QSize(shortSide, longSide);
    case 2:
        *isPortraitRecord = false;
        return QSize(longSide, shortSide);
    default:
        return QSize(longSide, shortSide);
    }
}

bool RecordLayout::isPortrait(int width, int height)
{
    // A square counts as landscape.
    return height != 0 && static_cast<float>(width) / static_cast<float>(height) < 1.0f;
}
