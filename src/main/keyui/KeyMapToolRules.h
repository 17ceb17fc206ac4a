#pragma once
// The rules of the key-map tool panel, apart from the widgets so a table
// test reaches them: what the name field accepts and filters out, how a
// stored name is shown, and what Save, Save as and the close button do for
// a given name, folder contents and change state.
//
// Pure functions. Thread: any.

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class KeyMapToolRules
{
public:
    static constexpr int kMaxNameLength = 10;

    // One or more CJK ideographs (U+4E00..U+9FA5), ASCII letters, digits
    // or underscores.
    static QRegularExpression nameExpression();
    // The text without the full-width punctuation the field never keeps.
    static QString filterName(QString text);
    // What the name field shows for a stored name: a preset's English name
    // while the interface is English, else the name itself.
    static QString displayName(const QString& storedName, bool english, const QMap<QString, QString>& presetNames);

    enum class Save {
        Unchanged,  // emit save("")
        EmptyName,  // notice: "Name cannot be empty, please enter"
        Duplicate,  // notice: a file of that name exists
        TooMany,    // notice: "Unable to save, maximum quantity reached"
        NewName,    // emit save(name) / saveAs(name)
    };
    // "Save": `shownText` is exactly what the field was given when editing
    // began; a field still holding it (or the stored name itself) is no
    // rename, even where the shown text is cut or translated.
    static Save saveDecision(const QString& field, const QString& shownText, const QString& storedName,
                             const QStringList& userFiles, const QStringList& presetFiles);
    static Save saveAsDecision(const QString& field, const QStringList& userFiles, const QStringList& presetFiles);

    enum class Close {
        Close,      // emit close()
        AskSave,    // "Do you want to save the changes"
        AskPreset,  // "If you want to save ..." with "Edit" / "Still close"
    };
    static Close closeDecision(bool modified, bool editable);
};
