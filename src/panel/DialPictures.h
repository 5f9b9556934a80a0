#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace orvexa::panel {

// Reads one of the dial's picture files by its bare name: from the working
// directory, else from the folder of the running program (where an installed
// program keeps its pictures). When neither has a readable file, the copy
// compiled into the program is used, so the panel always has a dial.
QImage LoadDialPicture(const QString& fileName);

// The same lookup through the given folders, in order, then the compiled-in
// copy.
QImage LoadDialPicture(const QString& fileName, const QStringList& folders);

}  // namespace orvexa::panel
