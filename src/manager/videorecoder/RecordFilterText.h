#pragma once
// RecordFilterText: the filter-graph descriptions of the recorder's picture
// steps (fitting a frame of the other orientation into the recording, the
// quarter turn, the watermark) and the escaping of the watermark's path.
//
// Thread: any (no state). Ownership: none.
// Units: W and H are the recording's width and height in pixels. Products
// are computed in single precision and written like printf's %g (at most six
// significant digits, no trailing zeros).

#include <QString>

class RecordFilterText
{
public:
    // A number as %g writes it.
    static QString number(float value);

    // Landscape recording (rotation mode 2): the frame scaled to the
    // recording's height and centred between black bars left and right.
    static QString landscapeFit(int recordWidth, int recordHeight, bool portraitFrame);
    // Portrait recording (rotation mode 1): the frame scaled to the
    // recording's width and centred between black bars above and below.
    static QString portraitFit(int recordWidth, int recordHeight);
    // Rotation mode 0, a frame of the phone's screen turned to landscape:
    // scaled to a x b with the longer side first.
    static QString turnedScreenScale(int a, int b);
    // A quarter turn counter-clockwise.
    static QString quarterTurn();

    // The watermark overlay: the picture at `quotedPath` drawn 20 pixels from
    // the frame's left edge, its bottom 20 pixels above the frame's bottom.
    static QString watermark(const QString& quotedPath);

    // A file path as the watermark description takes it: escaped for the
    // filter's option parser (backslash before \ ' and :), then quoted for
    // the graph parser (in single quotes, a quote written as '\''). The result
    // carries its own quotes, so any folder name is taken literally.
    static QString quoteFilterPath(const QString& path);
};
