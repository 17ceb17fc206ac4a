/*
 * Holds decisions of the main window as functions of their arguments, apart from any widget:
 * recording size texts, hover tips and the reaction to a replugged phone. Only the icon click
 * gesture keeps state, namely a count and the time of the first press.
 */
#include "MainWindowRules.h"

#include <QObject>

float MainWindowRules::recordSizeGiB(int bitRate, int fps)
{
    return float(bitRate) / 1048576.0f * float(fps) * 0.125f * 20.0f / 1024.0f;
}

// At 8388608 and 30 fps the size is 0.586, shown as 600.00M; at 60 fps it is 1.17G. Exactly 1
// still reads 1024.00M.
QString MainWindowRules::recordSizeText(int bitRate, int fps)
{
    const float size = recordSizeGiB(bitRate, fps);
    if (size > 1.0f)
        return QObject::tr("20 minutes will generate a %1G file.").arg(QString::asprintf("%.2f", double(size)));
    return QObject::tr("20 minutes will generate a %1M file.").arg(QString::asprintf("%.2f", double(size * 1024.0f)));
}

// An empty result means no tip, either for an unknown name or for a button that has one only in a
// tall window outside full screen.
std::optional<QString> MainWindowRules::hoverTip(const QString& name, const TipState& s)
{
    const bool portraitOnlyShown = s.windowTall && !s.fullScreen;
    if (name == QLatin1String("sizeAction"))
        return s.isAnchorMode ? QObject::tr("Restore window") : QObject::tr("Live broadcast optimization");
    if (name == QLatin1String("aodButton")) {
        if (!portraitOnlyShown)
            return std::nullopt;
        return s.isScreenDimOff ? QObject::tr("Screen on") : QObject::tr("Screen off");
    }
    if (name == QLatin1String("keyboardButton"))
        return portraitOnlyShown ? std::optional<QString>(QObject::tr("Keyboard mapping")) : std::nullopt;
    if (name == QLatin1String("settingButton"))
        return portraitOnlyShown ? std::optional<QString>(QObject::tr("Setting")) : std::nullopt;
    if (name == QLatin1String("smallAction"))
        return QObject::tr("Minimize Window");
    if (name == QLatin1String("resetAction"))
        return QObject::tr("Full Screen");
    if (name == QLatin1String("closeAction"))
        return s.disconnected ? QObject::tr("Close") : QObject::tr("Stop Casting");
    if (name == QLatin1String("recodingVideo"))
        return s.isRecording ? QObject::tr("End Recording") : QObject::tr("Start Recording");
    if (name == QLatin1String("screenShot"))
        return QObject::tr("Source Recoding");
    return std::nullopt;
}

MainWindowRules::IconClickGesture::Outcome MainWindowRules::IconClickGesture::press(qint64 nowMs)
{
    // Four presses only count; the fifth decides, measured from the first. A fifth press at
    // exactly 1000 ms still toggles, at 1001 it is too slow. Either way the count restarts, and
    // that press is not the first of a new series.
    if (m_count < 4) {
        if (m_count == 0)
            m_first = nowMs;
        ++m_count;
        return Counted;
    }
    m_count = 0;
    return nowMs - m_first > 1000 ? TooSlow : Toggle;
}

MainWindowRules::ReplugAction MainWindowRules::replugAction(bool arrival, const QString& vendorId,
                                                           bool windowConnected, bool wireless, bool autoConnect)
{
    // Removal passes the same conditions as arrival, so neither is reported for a wireless session
    // or with autoConnect off.
    if (!vendorId.contains(makerVendorId(), Qt::CaseInsensitive) || !windowConnected || wireless || !autoConnect)
        return ReplugAction::None;
    return arrival ? ReplugAction::Replugged : ReplugAction::Removed;
}
