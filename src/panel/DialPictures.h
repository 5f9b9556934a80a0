#pragma once

#include <QImage>
#include <QString>

namespace orvexa {

// Reads one of the dial's picture files by its bare name, that is from the
// working directory. When the file is missing or unreadable there, the copy
// compiled into the program is used instead, so the panel always has a dial;
// a readable file in the working directory always wins.
QImage LoadDialPicture(const QString& fileName);

}  // namespace orvexa
