#include "settings/FontList.h"

#include <QComboBox>
#include <QFontDatabase>

#include "platform/basic/BasicError.h"

namespace settings {

QString StandInFace(const QString& name) {
  // The comparison trims and ignores case, but any other name is returned untrimmed.
  if (name.trimmed().compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) return kDesignFace;
  return name;
}

void FillFontList(QComboBox& list) {
  list.setEditable(false);
  list.clear();
  QStringList families = QFontDatabase::families();
  // The font database can list a family more than once; each is kept once.
  families.removeDuplicates();
  families.sort(Qt::CaseInsensitive);
  list.addItems(families);
}

QString SelectFace(QComboBox& list, const QString& name) {
  const QString face = StandInFace(name);
  // MatchFixedString matches the whole text, ignoring case. An empty face skips the search and
  // raises like a missing one.
  const int index = face.isEmpty() ? -1 : list.findText(face, Qt::MatchFixedString);
  if (index < 0)
    platform::Raise(platform::err::InvalidPropertyValue,
                    QStringLiteral("Invalid property value: the font \"%1\" is not installed").arg(name));
  // The selection changes only after the raise check, so a refused name leaves it as it was.
  list.setCurrentIndex(index);
  return list.itemText(index);
}

}  // namespace settings
