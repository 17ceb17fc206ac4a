/*
 * Decides what the tool panel does with a name or a close request. The functions keep no state and
 * read no folders: the caller passes in the field's text and both file listings, and gets back a
 * value to switch on. The order of the tests settles which answer wins when several apply.
 */
#include "KeyMapToolRules.h"

#include "KeyMapList.h"

QRegularExpression KeyMapToolRules::nameExpression()
{
    return QRegularExpression(QStringLiteral("^[\\x{4e00}-\\x{9fa5}A-Za-z0-9_]+$"));
}

// Pairs are removed and singles kept: "a……b" becomes "ab", "a…b" stays.
QString KeyMapToolRules::filterName(QString text)
{
    // In this order: the double "……" and "——" go before anything could
    // split them, and a single one stays.
    static const char16_t* const removed[] = {
        u"\u3010", u"\u3011", u"\uFF1F", u"\uFF01", u"\u00B7", u"\uFFE5", u"\u2026\u2026",
        u"\uFF08", u"\uFF09", u"\u2014\u2014", u"\u3001", u"\uFF1A", u"\uFF1B", u"\u201C",
        u"\u201D", u"\u2019", u"\u2018", u"\u300A", u"\u300B", u"\uFF0C", u"\u3002",
    };
    for (const char16_t* piece : removed)
        text.remove(QString::fromUtf16(piece), Qt::CaseSensitive);
    return text;
}

QString KeyMapToolRules::displayName(const QString& storedName, bool english, const QMap<QString, QString>& presetNames)
{
    if (english && presetNames.contains(storedName))
        return presetNames.value(storedName);
    return storedName;
}

namespace {
bool isDuplicate(const QString& name, const QStringList& userFiles, const QStringList& presetFiles)
{
    // Exact texts: the key-map folders live on a case-sensitive file system.
    return userFiles.contains(name) || presetFiles.contains(name);
}
} // namespace

KeyMapToolRules::Save KeyMapToolRules::saveDecision(const QString& field, const QString& shownText,
                                                    const QString& storedName, const QStringList& userFiles,
                                                    const QStringList& presetFiles)
{
    // The isEmpty test keeps a cleared field from matching a shown text that was never set;
    // without it an empty name would count as unchanged instead of EmptyName.
    if (field == storedName || (!shownText.isEmpty() && field == shownText))
        return Save::Unchanged;
    if (field.isEmpty())
        return Save::EmptyName;
    if (isDuplicate(field, userFiles, presetFiles))
        return Save::Duplicate;
    return Save::NewName;
}

KeyMapToolRules::Save KeyMapToolRules::saveAsDecision(const QString& field, const QStringList& userFiles,
                                                      const QStringList& presetFiles)
{
    if (field.isEmpty())
        return Save::EmptyName;
    // Tested before duplicates, so at the limit even a taken name reports TooMany.
    if (KeyMapList::userMapCount(userFiles) >= KeyMapList::kMaxUserMaps)
        return Save::TooMany;
    if (isDuplicate(field, userFiles, presetFiles))
        return Save::Duplicate;
    return Save::NewName;
}

KeyMapToolRules::Close KeyMapToolRules::closeDecision(bool modified, bool editable)
{
    // Without changes the map's kind doesn't matter.
    if (!modified)
        return Close::Close;
    return editable ? Close::AskSave : Close::AskPreset;
}
