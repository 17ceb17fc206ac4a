#pragma once
// Titles of the visible top-level windows of the X display named by $DISPLAY.
// The managed windows are those of the root's _NET_CLIENT_LIST; without a
// window manager, the root window's children. A title is _NET_WM_NAME
// (UTF-8), else WM_NAME; "visible" means mapped and viewable.
// Thread: any; each call opens and closes its own connection (xcb reports
// errors per request, so a window that vanishes mid-scan is simply skipped).

#include <QByteArray>
#include <QStringList>

#include <optional>

class X11WindowTitles
{
public:
    // Non-empty titles in stacking/list order, duplicates kept; no value when
    // no X display can be reached (no $DISPLAY, Wayland only).
    static std::optional<QStringList> visibleTitles();

    // A window title from its two properties (either may be empty).
    // wmNameIsLatin1: WM_NAME had the type STRING.
    static QString titleFrom(const QByteArray& netWmName, const QByteArray& wmName, bool wmNameIsLatin1);

    // Titles are only ever compared whole with short names; longer ones are
    // cut so a hostile title cannot grow the process-wide list much.
    static constexpr int kMaxTitleLength = 259;
};
