// How a column is read as a whole number: a whole number stored as one is
// taken as it is, which must agree with reading its text as Val does.
#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>

#include "library/FieldValues.h"
#include "platform/basic/Basic.h"

namespace {

using library::fields::WholeNumber;

// The general reading: the value's text through Val, to the nearest, halves to even.
qint64 ThroughItsText(const QVariant& value) {
  return value.isNull() ? 0 : qint64(std::nearbyint(platform::basic::Val(value.toString())));
}

TEST(FieldValues, WholeNumberOfAStoredNumberAgreesWithItsText) {
  const qint64 exactEnd = qint64(1) << 53;
  const QVariant cases[] = {
      QVariant(),
      QVariant(qint64(0)),
      QVariant(qint64(49)),
      QVariant(qint64(-3)),
      QVariant(int(12)),
      QVariant(exactEnd),
      QVariant(-exactEnd),
      QVariant(exactEnd + 1),  // past 2^53 the text reading rounds to even, and so does this
      QVariant(qint64(1) << 62),
      QVariant(2.5),
      QVariant(3.5),
      QVariant(-2.5),
      QVariant(QStringLiteral("34.56")),
      QVariant(QStringLiteral(" 1 2 ")),
      QVariant(QStringLiteral("-0.5")),
      QVariant(QStringLiteral("๑๒")),
      QVariant(QStringLiteral("")),
      QVariant(QStringLiteral("9007199254740993")),
  };
  for (const QVariant& value : cases)
    EXPECT_EQ(WholeNumber(value), ThroughItsText(value)) << value.toString().toStdString();
  EXPECT_EQ(WholeNumber(QVariant(exactEnd + 1)), exactEnd);
  EXPECT_EQ(WholeNumber(QVariant(QStringLiteral("2.5"))), 2);
  EXPECT_EQ(WholeNumber(QVariant(qint64(49))), 49);
}

}  // namespace
