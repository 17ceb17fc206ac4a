#pragma once
// Whether a settings file is safe to hand to Qt's INI reader.
//
// Qt turns a value that starts "@Variant(" (or "@DateTime(") into an object
// it deserialises from the bytes that follow, of whatever type those bytes
// name; a damaged or made-up value can make it reserve gigabytes or read
// through a null pointer while it loads the whole file. The program itself
// writes one such form only, a float: "@Variant(\0\0\0\x87" and its four
// bytes. The check follows the reader's unescaping and quoting, so an
// escaped '@' or one split by quotes is found as well.
//
// Pure; any thread. Input: the file's bytes (UTF-8, as the stores read it).

#include <QByteArray>
#include <QString>

class SettingsFileCheck
{
public:
    // True when every serialised value of the text is a float as the
    // program writes it.
    static bool isSafe(const QByteArray& iniText);

    // One value as Qt's reader unescapes it (quotes dropped, escapes
    // decoded, "\x" and octal codes cut to 16 bits); for the tests.
    static QString unescapedValue(const QString& raw);
};
