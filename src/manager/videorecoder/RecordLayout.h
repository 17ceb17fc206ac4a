#pragma once
// RecordLayout: the rules that fix a recording's container and picture size,
// kept apart from FFmpeg so a table of cases reaches them.
//
// Thread: any (no state). Ownership: none.
// Units: sizes in pixels; the phone's screen size has its short side as
// width, (-1, -1) while the phone has not reported it.

#include <QSize>
#include <QString>

class RecordLayout
{
public:
    enum Container { NoContainer = 0, Mp4 = 1, Matroska = 2, Avi = 3 };

    // The container of a file name, by its suffix compared case-sensitively
    // with "mp4", "mkv" and "avi"; names shorter than 4 characters and any
    // other suffix give NoContainer.
    static int containerType(const QString& fileName);
    // The muxer of a container: "mp4", "matroska", "avi"; "" for none.
    static const char* muxerName(int containerType);

    // Long side of the recording: 1600 with bit-rate index 0 or on a low-end
    // PC, else 1920.
    static int longSide(int bitRateIndex, bool lowComputer);
    // Short side for a long side on a phone of deviceSize: long x (width /
    // height) in single precision, truncated, then rounded down to even,
    // since the encoders take only even sides of YUV 4:2:0 pictures.
    static int shortSide(const QSize& deviceSize, int longSide);

    // Width and height of the recording for a rotation mode (0 follows the
    // first frame's orientation, 1 portrait, 2 landscape). *isPortraitRecord
    // is set for modes 0 to 2 and left as it is for any other mode.
    static QSize recordSize(const QSize& deviceSize, int longSide, int rotationMode, const QSize& frameSize,
                            bool* isPortraitRecord);

    // width / height < 1 in single precision; false for a zero height.
    static bool isPortrait(int width, int height);
};
