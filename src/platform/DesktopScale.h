#pragma once
// The desktop's scale factor before any application object exists (the
// high-DPI attribute must be decided before it): the X resource "Xft.dpi"
// over 96, which is what desktops set for their scaling; without it the
// scale the user gave Qt or GTK (QT_SCALE_FACTOR, GDK_SCALE); 1.0 otherwise.
// Never 0, negative, NaN or infinite.
//
// Thread: any; each call opens and closes its own X connection. No state.

#include <QByteArray>

class DesktopScale
{
public:
    static double read();

    // The pieces of read(), for tests.
    // Xft.dpi from an X resource-manager text ("Xft.dpi:\t120\n..."); 0 when
    // missing or not a positive finite number.
    static double xftDpiFrom(const QByteArray& resources);
    // The scale from the three sources in order of trust; 1.0 when none holds
    // a usable value.
    static double scaleFrom(double xftDpi, const QByteArray& qtScaleFactor, const QByteArray& gdkScale);
};
