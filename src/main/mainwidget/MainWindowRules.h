#pragma once
// The main window's small decisions, apart from its widgets so a table test
// reaches them: the recording-size notice, the hover tips, the hidden
// five-click gesture on the window icon and what a plugged-in or removed
// phone of the maker means for a running session.
//
// Thread: GUI (the texts are translated). No state except the gesture's.
// Units: bit rates in bits per second, times in ms since the epoch.

#include <QString>

#include <optional>

class MainWindowRules
{
public:
    // "20 minutes will generate a %1G file." above 1 GiB, else the same in
    // MiB, from single-precision arithmetic in the order the estimate has
    // always used (16777216 b/s at 60 fps: 2.34G).
    static float recordSizeGiB(int bitRate, int fps);
    static QString recordSizeText(int bitRate, int fps);

    // What the window's state says a hover tip should read.
    struct TipState {
        bool isAnchorMode = false;
        bool isScreenDimOff = false;
        bool isRecording = false;
        bool disconnected = true;
        bool windowTall = false;  // width / height < 1
        bool fullScreen = false;
    };
    // The tip for a tool button of that object name; none for a button
    // without one, or one whose tip only shows in a tall window.
    static std::optional<QString> hoverTip(const QString& objectName, const TipState& state);

    // Five presses on the window icon within 1000 ms invert the debug switch.
    class IconClickGesture
    {
    public:
        enum Outcome { Counted, TooSlow, Toggle };
        Outcome press(qint64 nowMs);
        void reset() { m_count = 0; }
        int count() const { return m_count; }

    private:
        int m_count = 0;
        qint64 m_first = 0;
    };

    // What a plug-in or removal of a USB device means: only the maker's
    // phone (vendor id "2C9E", either case) during a connected USB session
    // with "auto_connect" on counts.
    enum class ReplugAction { None, Replugged, Removed };
    static ReplugAction replugAction(bool arrival, const QString& vendorId, bool windowConnected, bool wireless,
                                     bool autoConnect);
    static QString makerVendorId() { return QStringLiteral("2C9E"); }
};
