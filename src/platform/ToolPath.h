#pragma once
// Where the tool-path variables (QVX_ADB_PATH, QVX_SERVER_PATH,
// QVX_KEYMAP_PATH) point: a relative path is taken from the program's own
// folder, never from the working directory, so starting the program from an
// unpacked archive or a download folder cannot make it run a file planted
// there. A tool file that others than its owner can change (group- or
// world-writable, or owned by another user than this one or root) is refused
// with a log line.
//
// Thread: any (applicationDirPath needs the application object for the
// program's folder; before it exists the working directory is not used
// either: the path is then refused). No state.

#include <QString>

class ToolPath
{
public:
    // The absolute path of an existing, safe tool file named by `path`
    // (absolute, or relative to the program's folder); empty otherwise.
    // `what` names the variable in the log line.
    static QString resolveFile(const QString& path, const char* what);
    // The same for a folder (key-map presets): it must exist; folders are
    // read, not run, so their permissions are not checked.
    static QString resolveFolder(const QString& path);
    // The value of an environment variable through resolveFile.
    static QString fileFromEnvironment(const char* variable);
    static QString folderFromEnvironment(const char* variable);

    // `path` made absolute against `baseDir` (cleaned); absolute paths stay.
    static QString absoluteAgainst(const QString& path, const QString& baseDir);
    // Why a file may not be run: empty when it may; else the reason.
    static QString unsafeReason(const QString& file);
};
