#include "GamePackageList.h"

#include <QSet>

#include <mutex>

QStringList gamePackageList;

namespace {
std::once_flag gListOnce;
// The same names as a set: the stream consumer asks for every packet.
QSet<QString> gGameSet;
} // namespace

void initGamePackageList()
{
    std::call_once(gListOnce, [] {
        gamePackageList.reserve(kGamePackageNameCount);
        for (int i = 0; i < kGamePackageNameCount; ++i)
            gamePackageList.append(QString::fromLatin1(kGamePackageNames[i]));
        gGameSet = QSet<QString>(gamePackageList.cbegin(), gamePackageList.cend());
    });
}

bool isGamePackage(const QString& package)
{
    initGamePackageList();
    return gGameSet.contains(package);
}
