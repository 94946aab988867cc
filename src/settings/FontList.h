#pragma once
// The face list of the appearance dialogs and the rule by which a face name
// finds its entry. The list holds the installed screen fonts, sorted, and
// takes no typing. A Windows face that no Linux machine has is looked up
// under its stand-in: "MS Sans Serif" is shown (and drawn) as Loma, the Thai
// face of the programs' own windows.
#include <QString>

class QComboBox;

namespace settings {

// The face the dialogs' samples are designed in, and the stand-in of "MS Sans Serif".
inline const QString kDesignFace = QStringLiteral("Loma");

// The face that stands in for a name: the stand-in of a Windows face, else the name itself.
QString StandInFace(const QString& name);

// Fills a list with the installed font families (sorted, no typing).
void FillFontList(QComboBox& list);

// Selects the entry of a face (its stand-in, case ignored) and returns the
// listed name; raises Invalid property value (380) naming the face when the
// list does not hold it, leaving the selection as it was.
QString SelectFace(QComboBox& list, const QString& name);

}  // namespace settings
