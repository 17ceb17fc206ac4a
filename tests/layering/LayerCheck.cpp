/*
 * Checks that no source file includes a header from a layer above its own. The map text is parsed
 * first, because it supplies both the layer of each path and the rank of each layer. The source
 * tree is then scanned twice: once to index headers by bare name, once to resolve each quoted
 * include through that index and compare ranks. Problems collect in one list and the scan carries
 * on after each, so an empty result means nothing was found.
 */
#include "LayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

namespace LayerCheck {

namespace {

struct Map {
    QStringList order;              // layer names, lowest first
    QHash<QString, QString> folder; // folder -> layer
    QHash<QString, QString> file;   // file -> layer (exceptions)
};

// Rank comes from first mention: "core src/core" before "gui src/gui" gives core 0 and gui 1, so
// reordering map lines can change the rules. Words are split at spaces, so a path containing one
// cannot be listed.
Map parseMap(const QString& text, QStringList& problems)
{
    Map map;
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QStringList parts = raw.simplified().split(' ');
        if (parts.size() == 2) {
            map.folder.insert(parts[1], parts[0]);
        } else if (parts.size() == 3 && parts[1] == "file") {
            map.file.insert(parts[2], parts[0]);
        } else {
            problems << QString("layer map: cannot read the line \"%1\"").arg(raw);
            continue;
        }
        if (!map.order.contains(parts[0]))
            map.order << parts[0];
    }
    return map;
}

// A file entry wins over its folder. Folders match exactly, so a subfolder needs its own line;
// without one the result is empty.
QString layerOf(const Map& map, const QString& relativePath)
{
    if (map.file.contains(relativePath))
        return map.file.value(relativePath);
    return map.folder.value(QFileInfo(relativePath).path());
}

} // namespace

QStringList check(const QString& sourceRoot, const QString& mapText)
{
    QStringList problems;
    const Map map = parseMap(mapText, problems);
    const QDir root(sourceRoot);

    QStringList files;
    QDirIterator it(sourceRoot, {"*.h", "*.cpp", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    // Sorting keeps the reports in a stable order and decides which of two equally named headers
    // stays in the index: the first.
    files.sort();

    // Includes name headers without folders, so a name must say which file it is.
    QHash<QString, QString> headerByName;
    for (const QString& f : files) {
        QString name = QFileInfo(f).fileName();
        if (f.endsWith(".ui")) // a form's generated header lies with the form
            name = "ui_" + QFileInfo(f).completeBaseName() + ".h";
        else if (!f.endsWith(".h"))
            continue;
        if (headerByName.contains(name))
            problems << QString("%1 and %2 have the same name; includes could not tell them apart")
                            .arg(headerByName.value(name), f);
        else
            headerByName.insert(name, f);
    }

    static const QRegularExpression include(R"re(^\s*#\s*include\s*"([^"]+)")re",
                                            QRegularExpression::MultilineOption);
    for (const QString& f : files) {
        const QString layer = layerOf(map, f);
        if (layer.isEmpty()) {
            problems << QString("%1: its folder belongs to no layer").arg(f);
            continue;
        }
        // Forms are skipped only after the layer test, so they too need a layer.
        if (f.endsWith(".ui"))
            continue;
        QFile file(root.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) {
            problems << QString("%1: cannot be read").arg(f);
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = include.globalMatch(text);
        while (matches.hasNext()) {
            const QString name = QFileInfo(matches.next().captured(1)).fileName();
            const QString header = headerByName.value(name);
            if (header.isEmpty())
                continue; // a generated file (moc) or a library header
            const QString headerLayer = layerOf(map, header);
            // A header without a layer has index -1 and never counts as higher; it is reported on
            // its own turn in this loop. With core 0 and gui 1, core including gui is reported (1
            // > 0), the reverse is not.
            if (map.order.indexOf(headerLayer) > map.order.indexOf(layer))
                problems << QString("%1 (%2) includes %3 of the higher layer %4")
                                .arg(f, layer, header, headerLayer);
        }
    }
    return problems;
}

} // namespace LayerCheck
