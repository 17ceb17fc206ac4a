#pragma once
// The fixed list of Android package names that count as games whatever the
// phone reports (SettingConfig::isGame widens the phone's own flag with it).
// Thread: initGamePackageList() is once-guarded, so any thread may call it
// first; after that the list is only read. Names match whole and
// case-sensitively.

#include <QString>
#include <QStringList>

// Filled once by initGamePackageList(); never changed afterwards.
extern QStringList gamePackageList;

// Appends the known names to gamePackageList; later calls do nothing.
void initGamePackageList();

// Whether `package` is one of the known names (builds the list when needed).
bool isGamePackage(const QString& package);

// The generated name table behind the list.
extern const char* const kGamePackageNames[];
extern const int kGamePackageNameCount;
