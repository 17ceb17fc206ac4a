/*
 * Writes filter-graph descriptions as plain text; no graph is built here. VideoRecorder hands each
 * text to runFilterStep, which frees and rebuilds a graph when its description differs from the
 * last, so equal inputs must keep giving equal text. The watermark path has to pass through
 * quoteFilterPath before watermark inserts it.
 */
#include "RecordFilterText.h"

QString RecordFilterText::number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}

QString RecordFilterText::landscapeFit(int recordWidth, int recordHeight, bool portraitFrame)
{
    const float w = static_cast<float>(recordWidth);
    const float h = static_cast<float>(recordHeight);
    const float ratio = w / h;
    // For a 1920 x 960 recording the ratio is 2: a portrait frame becomes 960 / 2 = 480 wide and
    // is padded to 1920, a landscape frame gets the full 1920.
    const float scaledWidth = portraitFrame ? h / ratio : h * ratio;
    return QStringLiteral("scale=%1:%2[scaleOut];[scaleOut]pad=%3:ih:(ow-iw)/2:0")
        .arg(number(scaledWidth))
        .arg(recordHeight)
        .arg(recordWidth);
}

QString RecordFilterText::portraitFit(int recordWidth, int recordHeight)
{
    const float w = static_cast<float>(recordWidth);
    const float h = static_cast<float>(recordHeight);
    // A 960 x 1920 recording gives 960 x 0.5 = 480 as the scaled height, padded to 1920.
    return QStringLiteral("scale=%1:%2[scaleOut];[scaleOut]pad=iw:%3:0:(oh-ih)/2")
        .arg(recordWidth)
        .arg(number(w * (w / h)))
        .arg(recordHeight);
}

QString RecordFilterText::turnedScreenScale(int a, int b)
{
    // A zero b skips the division and counts as not wide.
    const bool wide = b != 0 && static_cast<float>(a) / static_cast<float>(b) >= 1.0f;
    return wide ? QStringLiteral("scale=%1:%2").arg(a).arg(b) : QStringLiteral("scale=%1:%2").arg(b).arg(a);
}

QString RecordFilterText::quarterTurn()
{
    return QStringLiteral("transpose=cclock,pad=iw+0:ih:0");
}

QString RecordFilterText::watermark(const QString& quotedPath)
{
    // [in] and [out] are the names initFilter gives the buffer source and sink.
    return QStringLiteral("movie=%1[wm];[in][wm]overlay=20: main_h-overlay_h-20[out]").arg(quotedPath);
}

QString RecordFilterText::quoteFilterPath(const QString& path)
{
    // Two parsers read the text in turn: the graph parser takes what stands
    // in single quotes literally, then the filter's option parser reads
    // backslash escapes (and would end the value at a bare ':').
    QString option;
    option.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char(':'))
            option += QLatin1Char('\\');
        option += c;
    }
    // Quoting must follow the escaping, since it also has to treat the quotes kept in the escaped
    // text: C:/it's becomes C\:/it\'s, then 'C\:/it\'\''s'.
    QString quoted = QStringLiteral("'");
    for (const QChar c : option) {
        if (c == QLatin1Char('\''))
            quoted += QStringLiteral("'\\''");
        else
            quoted += c;
    }
    quoted += QLatin1Char('\'');
    return quoted;
}
