#include "library/FieldValues.h"

#include <cmath>

#include "core/modMain.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"

namespace library::fields {

QString AsStored(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

QString AsStored(const platform::db::Recordset& rs, int column) { return rs.Text(column); }

QString Guarded(const QVariant& value) { return modMain::ChkNull(value); }

QString FileName(const QVariant& value) {
  const QString name = AsStored(value);
  return name.trimmed().isEmpty() ? QStringLiteral("-") : name;
}

QString Required(const QVariant& value) {
  if (value.isNull()) platform::Raise(platform::err::InvalidUseOfNull);
  return value.toString();
}

double Number(const QVariant& value) { return value.isNull() ? 0.0 : modMain::ChkNullNumber(value); }

qint64 WholeNumber(const QVariant& value) {
  // A whole number stored as one (a play count) is its own nearest, as long
  // as a double holds it exactly; a larger one is read as its text is.
  constexpr qint64 kExactWhole = qint64(1) << 53;
  if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
    const qint64 whole = value.toLongLong();
    if (whole >= -kExactWhole && whole <= kExactWhole) return whole;
  }
  const double n = value.isNull() ? 0.0 : platform::basic::Val(value.toString());
  return static_cast<qint64>(std::nearbyint(n));  // the default rounding mode takes halves to even
}

QDateTime Date(const QVariant& value) { return modMain::ChkNullDate(value); }

QString DateText(const QDateTime& value) { return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString NumberText(double value) { return platform::basic::CStr(value); }

QString Normalised(const QString& value) { return modMain::ChkNull(QVariant(value)); }

}  // namespace library::fields
