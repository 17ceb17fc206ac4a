#pragma once
// The key-map file format below the JSON: AES-128-CBC with PKCS#7 padding
// under the configured key and vector ("LocalAesKey", "LocalAesIv"),
// written as lower-case hexadecimal text without separators; plus the name
// checks every key-map path goes through and the atomic write.
//
// Pure functions except read/write/keepAside, which touch exactly the file
// they are given. Thread: any. Units: bytes.

#include <QByteArray>
#include <QString>

class KeyMapFile
{
public:
    // A key map is a few kilobytes; anything this big is not one, and
    // decoding it would only cost time.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    enum class ReadResult {
        Ok,         // *json holds the decrypted text
        Missing,    // no such file
        Unreadable, // it exists but could not be opened or read
        Damaged,    // read, but it is not an encrypted key map (*why says how)
    };

    // The key and vector as 16 bytes each. A configured value of another
    // length is refused with a warning and the built-in default used, so no
    // save can write an empty or unreadable file.
    static void cipherPair(QByteArray* key, QByteArray* iv);

    // File content for a JSON text; empty only when the cipher failed.
    static QByteArray encode(const QByteArray& json);
    // The JSON text of a file's content; false with *why when the content
    // is not whole hexadecimal cipher blocks with correct padding.
    static bool decode(const QByteArray& fileContent, QByteArray* json, QString* why);

    static ReadResult read(const QString& path, QByteArray* json, QString* why);
    // Encodes and writes atomically (the old file stays until the new one is
    // complete), creating the folder when needed. False when nothing changed.
    static bool write(const QString& path, const QByteArray& json);
    // Moves a file that failed to load aside to "<path>.bak", replacing an
    // older one; the new path, or empty when it could not be moved.
    static QString keepAside(const QString& path);

    // A name the phone reports for its foreground app may become a folder
    // name only when it is a valid Android package name: dot-separated
    // segments of letters, digits and underscores, each starting with a letter.
    static bool isValidPackageName(const QString& name);
    // A key-map name is its file name: one path component, not empty, not
    // "." or "..", without "/", "\" or NUL.
    static bool isValidMapName(const QString& name);

    // The preset root for the value of QVX_KEYMAP_PATH and the program's
    // folder: the variable when it names an existing folder (a relative one
    // taken from the program's folder, not from wherever the program was
    // started), else "<appDir>/keymap/". Always ends in "/".
    static QString presetRootFrom(const QByteArray& envValue, const QString& appDir);
};
