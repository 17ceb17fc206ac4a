#pragma once
// Checks a source tree against a layer map: every file's folder must belong
// to a layer, header names must be unique (includes are by bare name), and no
// file may include a header of a higher layer.
//
// The map has one line per folder, "<layer> <folder>", lowest layer first,
// and "<layer> file <path>" for a file that belongs to another layer than its
// folder. Paths are relative to the source root.

#include <QString>
#include <QStringList>

namespace LayerCheck {

// The problems found, one readable line each; empty when the tree is sound.
QStringList check(const QString& sourceRoot, const QString& mapText);

} // namespace LayerCheck
