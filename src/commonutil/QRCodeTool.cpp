/*
 * Encodes a text with libqrencode and paints the resulting matrix into an ARGB32 image, in one of
 * two independent ways. createQRCode stretches the matrix over the requested rectangle with
 * QPainter and works through the members code and image, while createQRCodeWholeModules writes
 * whole-pixel squares straight into the scan lines and keeps its data in locals. Both release the
 * library's matrix once it is drawn and return a null image when encoding fails.
 */
#include "QRCodeTool.h"

#include <QPainter>


QRCodeTool::QRCodeTool(QObject* parent) : QObject(parent) {}

QRCodeTool::~QRCodeTool() = default;

QImage QRCodeTool::createQRCode(QString text, int width, int height, QColor foreground, QColor background,
                                int margin)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const QByteArray utf8 = text.toUtf8();
    code = QRcode_encodeString(utf8.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1);
    if (!code)
        return QImage();

    const int modules = code->width > 0 ? code->width : 1;
    // Fractional on purpose of the type: width 300, margin 10 and 25 modules give 280 / 25 = 11.2
    // pixels per module.
    const qreal sx = qreal(width - 2 * margin) / modules;
    const qreal sy = qreal(height - 2 * margin) / modules;

    image = QImage(width, height, QImage::Format_ARGB32);
    // Every pixel set to the background itself, whatever the image's shape: a
    // painted fill blends over the new image's unset memory, which shows
    // through a background that is not opaque.
    image.fill(background);
    {
        // The enclosing block ends the painter before the image is copied.
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(foreground);
        const int side = code->width; // the matrix holds side x side bytes
        for (int y = 0; y < side; ++y) {
            const unsigned char* row = code->data + y * side;
            for (int x = 0; x < side; ++x) {
                // Only the lowest bit says dark or light; the library uses the other bits for the
                // module's role.
                if (row[x] & 1)
                    painter.drawRect(QRectF(margin + x * sx, margin + y * sy, sx, sy));
            }
        }
    }
    QRcode_free(code);
    code = nullptr;
    return image.copy();
}

QImage QRCodeTool::createQRCodeWholeModules(QString text, int side, QColor foreground, QColor background, int minMargin)
{
    if (side <= 0)
        return QImage();
    const QByteArray utf8 = text.toUtf8();
    QRcode* symbol = QRcode_encodeString(utf8.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1);
    if (!symbol)
        return QImage();
    const int modules = symbol->width;
    // Side 300, minMargin 10 and 25 modules give 280 / 25 = 11 pixels, a symbol of 275 and an
    // offset of 12.
    const int module = qMax(1, (side - 2 * qMax(0, minMargin)) / modules);
    const int offset = (side - module * modules) / 2;
    QImage out(side, side, QImage::Format_ARGB32);
    out.fill(background);
    const QRgb dark = foreground.rgba();
    for (int my = 0; my < modules; ++my) {
        const unsigned char* row = symbol->data + my * modules;
        for (int mx = 0; mx < modules; ++mx) {
            if (!(row[mx] & 1))
                continue;
            for (int y = offset + my * module; y < offset + (my + 1) * module; ++y) {
                // At the one-pixel minimum the symbol can exceed the image and offset turns
                // negative, so rows and columns outside are skipped.
                if (y < 0 || y >= side)
                    continue;
                QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
                for (int x = offset + mx * module; x < offset + (mx + 1) * module; ++x) {
                    if (x >= 0 && x < side)
                        line[x] = dark;
                }
            }
        }
    }
    QRcode_free(symbol);
    return out;
}
