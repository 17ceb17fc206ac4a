#pragma once
// Opens the recordings folder on the desktop, for the main window's and the
// full-screen tool bar's folder buttons. The folder is the setting
// "RecordPath"; an empty one becomes the platform's movies folder + "/QVX"
// and is stored. The setting is read and stored on the calling (GUI) thread;
// only creating the folder runs on a thread of the global pool, and the
// desktop is asked on the GUI thread again, with a file URL made from the
// path (a folder name with "#" or "?" still opens that folder).
//
// Thread: GUI. Ownership: nothing is kept.

#include <QString>

class RecordFolder
{
public:
    // The folder that open() uses, stored back when it was empty.
    static QString resolve();
    static void open();
};
