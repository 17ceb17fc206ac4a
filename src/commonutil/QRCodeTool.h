#pragma once
// Draws a text as a QR symbol (libqrencode: 8-bit mode, error-correction
// level Q, smallest version 2) into an ARGB32 image.
//
// Thread: GUI thread (QPainter on a QImage); one tool is not shared between
// threads. Ownership: belongs to its parent; the library's matrix lives only
// inside one call. Units: pixels; modules are drawn at fractional positions.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <qrencode.h>

class QRCodeTool : public QObject
{
    Q_OBJECT
public:
    explicit QRCodeTool(QObject* parent = nullptr);
    ~QRCodeTool() override;

    // The symbol of `text` in a width x height image: the whole image in the
    // background colour, the dark modules as foreground rectangles of
    // (width - 2 margin) / modules by (height - 2 margin) / modules pixels
    // from the margin on. A null image when the text cannot be encoded (for
    // example too long for any version) or the size is empty.
    QImage createQRCode(QString text, int width, int height, QColor foreground, QColor background, int margin);
    // The symbol for a screen: a side x side image whose modules are all the
    // same whole number of pixels (the largest that fits inside minMargin on
    // each side, at least 1), the symbol centred. Scanners and cameras read
    // it far better than fractional modules, whose edges blur. A null image
    // when the text cannot be encoded or the side is empty.
    QImage createQRCodeWholeModules(QString text, int side, QColor foreground, QColor background, int minMargin);

private:
    QRcode* code = nullptr;
    QImage image;
};
