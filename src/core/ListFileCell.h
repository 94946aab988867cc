#pragma once
// One cell of the program's ";"-separated list files (the player's playlists,
// the manager's export lists). A ";" inside the cell is written as "," and a
// line break (CR or LF) as a blank, so that each line of the file reads back
// as the same cells. Trimming stays with each writer.
#include <QString>

namespace core {

QString ListFileCell(QString text);

}  // namespace core
