/*
 * Reduces three text sources to one scale factor: read() fetches them and the pure scaleFrom()
 * picks the first usable one. Throughout, 0.0 means "no usable value", so zero, negative, infinite
 * and unparsable input all fall through to the next source.
 */
#include "DesktopScale.h"

#include <QList>

#include <X11/Xlib.h>

#include <cmath>

namespace {

bool usable(double v) { return std::isfinite(v) && v > 0.0; }

double number(const QByteArray& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && usable(v) ? v : 0.0;
}

QByteArray resourceManagerText()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QByteArray();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return QByteArray();
    const char* text = XResourceManagerString(display);
    // The string belongs to the display connection, so it is copied before XCloseDisplay().
    QByteArray copy = text ? QByteArray(text) : QByteArray();
    XCloseDisplay(display);
    return copy;
}

} // namespace

double DesktopScale::xftDpiFrom(const QByteArray& resources)
{
    // One "name:\tvalue" entry per line; the last one of a name wins, as in
    // the X resource database.
    double dpi = 0.0;
    for (const QByteArray& line : resources.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        // An unusable later entry also replaces a good earlier one: 120 followed by "abc" ends as
        // 0.
        dpi = number(line.mid(colon + 1));
    }
    return dpi;
}

double DesktopScale::scaleFrom(double xftDpi, const QByteArray& qtScaleFactor, const QByteArray& gdkScale)
{
    // 120 dpi gives 1.25. 96 dpi gives 1.0 and still returns here, without consulting the
    // variables.
    if (usable(xftDpi))
        return xftDpi / 96.0;
    if (const double qt = number(qtScaleFactor))
        return qt;
    if (const double gdk = number(gdkScale))
        return gdk;
    return 1.0;
}

double DesktopScale::read()
{
    return scaleFrom(xftDpiFrom(resourceManagerText()), qgetenv("QT_SCALE_FACTOR"), qgetenv("GDK_SCALE"));
}
