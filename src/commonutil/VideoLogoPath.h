#pragma once
// The recording watermark file, <AppData>/QVX/video_logo.png: written by the
// settings dialog when the watermark is switched on (and by the recorder when
// it is missing), removed when it is switched off, overlaid by the recorder.
//
// Thread: initVideoLogoPath() on the GUI thread (start-up, and the recorder's
// open as a fallback); readers on the GUI thread.
// Ownership: process-wide value.

#include <QString>

// Empty until initVideoLogoPath() has run.
extern QString gVideoLogoPath;

// Fills gVideoLogoPath from the application data location, once: it needs
// the application's name, so it runs after start-up has set it.
void initVideoLogoPath();

// Puts the program's watermark picture (the English interface's or the
// Chinese one's) at gVideoLogoPath unless a file is there already. The copy
// of a compiled-in picture would be read-only; it is made the owner's to
// read and write, so it can be replaced and removed later. The folder is
// not made here (it is the settings' folder's parent). True when the file is
// there afterwards.
bool installVideoLogo(bool englishInterface);
// Removes the watermark file; true when it was there and is gone.
bool removeVideoLogo();
