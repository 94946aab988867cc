// The BASIC conversions: numeric reading of texts, rounding halves to even with
// Overflow, strict conversions, CStr and the Format patterns the programs use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"

using namespace platform::basic;

namespace {

// Runs the body and returns the number of the BasicError it throws, or 0 when it returns normally;
// any other exception passes through to the test.
long ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::BasicError& e) {
    return e.number();
  }
  return 0;
}

struct ValCase {
  const char16_t* text;
  double expected;
};

TEST(Val, ReadsTheNumberAtTheStartOfTheText) {
  // Spaces inside a number are skipped ("1 2" reads 12, "- 4" reads -4), an exponent without
  // digits stops before it ("1e" reads 1), D works as an exponent letter ("3d2" reads 300), and
  // Thai digits are not digits, so "๑๒" reads 0.
  const ValCase cases[] = {
      {u"", 0},         {u"abc", 0},       {u"12abc", 12},   {u"  12.5", 12.5}, {u"-3", -3},
      {u"+7", 7},       {u"1 2", 12},      {u"1e3", 1000},   {u"2.5E-1", 0.25}, {u"1e", 1},
      {u"1ex", 1},      {u".5", 0.5},      {u"1.2.3", 1.2},  {u"- 4", -4},      {u"1abc", 1},
      {u"๑๒", 0},       {u"0.4", 0.4},     {u"99999", 99999}, {u"\t8\n", 8},    {u"3d2", 300},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

// A plain number is read without strtod; it must give the very double strtod
// gives for the same digits, to the last bit.
TEST(Val, ShortNumbersReadBitForBitAsStrtodReadsThem) {
  // Each text is paired with the plain ASCII digits it should amount to once spaces, a plus sign,
  // trailing text and a D exponent are dropped.
  const struct {
    const char16_t* text;
    const char* digits;  // what strtod reads for it
  } cases[] = {
      {u"0", "0"},
      {u"7", "7"},
      {u"-7", "-7"},
      {u"+7", "7"},
      {u"-0", "-0"},
      {u"0.1", "0.1"},
      {u"34.56", "34.56"},
      {u" 1 2 . 5 ", "12.5"},
      {u"\t-  3.25\n", "-3.25"},
      {u"007.50", "7.50"},
      {u".5", ".5"},
      {u"5.", "5."},
      {u"59.99 Mb", "59.99"},
      {u"1.2.3", "1.2"},
      {u"12๑", "12"},
      {u"0.3333333333333333", "0.3333333333333333"},
      {u"9007199254740992", "9007199254740992"},            // 2^53: the last whole number read directly
      {u"9007199254740993", "9007199254740993"},            // past it: strtod rounds to even
      {u"-9007199254740993", "-9007199254740993"},
      {u"123456789012345678901234567890", "123456789012345678901234567890"},
      {u"1.0000000000000000000001", "1.0000000000000000000001"},   // 22 decimals
      {u"0.00000000000000000000001", "0.00000000000000000000001"}, // 23 decimals
      {u"9007199254.740993", "9007199254.740993"},
      {u"1e3", "1e3"},
      {u"2.5D-1", "2.5e-1"},
      {u"1e400", "1e400"},
  };
  // memcmp compares the bit patterns, so "-0" must give negative zero; EXPECT_EQ on doubles would
  // let -0.0 equal 0.0.
  for (const auto& c : cases) {
    const double read = Val(QString::fromUtf16(c.text));
    const double expected = std::strtod(c.digits, nullptr);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
        << QString::fromUtf16(c.text).toStdString() << " read " << read << " expected " << expected;
  }
  // A lone "-" has no digits, so it reads positive zero, unlike "-0".
  EXPECT_EQ(Val(QStringLiteral("๑๒")), 0);
  EXPECT_EQ(Val(QStringLiteral("- ")), 0);
  EXPECT_FALSE(std::signbit(Val(QStringLiteral("-"))));
}

TEST(Val, OfAVariant) {
  EXPECT_DOUBLE_EQ(Val(QVariant(42)), 42);
  EXPECT_DOUBLE_EQ(Val(QVariant(QStringLiteral("7 km"))), 7);
  // A null variant raises InvalidUseOfNull instead of reading as 0.
  EXPECT_EQ(ErrorOf([] { Val(QVariant()); }), platform::err::InvalidUseOfNull);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 32767.5 rounds to 32768, one past
// the 16-bit top, so it overflows, while -32768.5 rounds to -32768, which fits. NaN overflows too.
TEST(CInt, RoundsHalvesToEvenAndOverflowsOutsideTheRange) {
  EXPECT_EQ(CInt(2.5), 2);
  EXPECT_EQ(CInt(3.5), 4);
  EXPECT_EQ(CInt(-2.5), -2);
  EXPECT_EQ(CInt(0.4), 0);
  EXPECT_EQ(CInt(0.6), 1);
  EXPECT_EQ(CInt(32767.4), 32767);
  EXPECT_EQ(CInt(-32768.5), -32768);
  EXPECT_EQ(ErrorOf([] { CInt(32767.5); }), platform::err::Overflow);
  EXPECT_EQ(ErrorOf([] { CInt(-32769); }), platform::err::Overflow);
  EXPECT_EQ(ErrorOf([] { CInt(std::nan("")); }), platform::err::Overflow);
  EXPECT_EQ(ErrorOf([] { ValInt(QStringLiteral("40000")); }), platform::err::Overflow);
}

// 59.5 rounds to even 60 and 58.5 to even 58; 2147483648.0 is one past the 32-bit maximum.
TEST(CLng, CoversThe32BitRange) {
  EXPECT_EQ(CLng(2147483647.0), 2147483647);
  EXPECT_EQ(CLng(-2147483648.0), std::numeric_limits<qint32>::min());
  EXPECT_EQ(CLng(59.5), 60);
  EXPECT_EQ(CLng(58.5), 58);
  EXPECT_EQ(ErrorOf([] { CLng(2147483648.0); }), platform::err::Overflow);
  EXPECT_EQ(ValLng(QStringLiteral("123456 songs")), 123456);
}

// Unlike Val, trailing text ("12abc") or an empty value is a TypeMismatch, while a number that
// reads but does not fit ("40000" for an Int) is an Overflow.
TEST(Strict, RejectsEmptyNullAndNonNumericValues) {
  EXPECT_EQ(ToIntStrict(QVariant(QStringLiteral(" 12 "))), 12);
  EXPECT_EQ(ToIntStrict(QVariant(12.5)), 12);
  EXPECT_EQ(ToLngStrict(QVariant(QStringLiteral("70000"))), 70000);
  EXPECT_DOUBLE_EQ(ToDblStrict(QVariant(QStringLiteral("1.5e2"))), 150);
  EXPECT_EQ(ErrorOf([] { ToIntStrict(QVariant(QString())); }), platform::err::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { ToIntStrict(QVariant()); }), platform::err::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { ToIntStrict(QVariant(QStringLiteral("12abc"))); }), platform::err::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { ToIntStrict(QVariant(QStringLiteral("40000"))); }), platform::err::Overflow);
}

// 0.1 + 0.2 is not exactly 0.3 as a double, yet it prints "0.3"; large and small values switch to
// an E form with a sign and at least two exponent digits.
TEST(CStr, WritesNumbersAsTheRunTimeDoes) {
  EXPECT_EQ(CStr(12.5), "12.5");
  EXPECT_EQ(CStr(3.0), "3");
  EXPECT_EQ(CStr(0.5), "0.5");
  EXPECT_EQ(CStr(-1.0), "-1");
  EXPECT_EQ(CStr(0.1 + 0.2), "0.3");
  EXPECT_EQ(CStr(1e20), "1E+20");
  EXPECT_EQ(CStr(1.5e-5), "1.5E-05");
  EXPECT_EQ(CStr(qint64(15000)), "15000");
}

struct FormatCase {
  double value;
  const char* pattern;
  const char* expected;
};

// A leading "#" drops a zero integer part, so 0.5 with "##.00" gives ".50". "%" scales by 100, so
// 0.456 gives "46%". 2.5 with "0" gives "3", a half rounded up, unlike CInt.
TEST(Format, NumberPatterns) {
  const FormatCase cases[] = {
      {5, "####0000", "0005"},     {12345, "####0000", "12345"}, {0, "####0000", "0000"},
      {0.5, "##.00", ".50"},       {12, "##.00", "12.00"},       {1536.256, "##.00", "1536.26"},
      {0, "##.00", ".00"},         {0.456, "0%", "46%"},         {0.4567, "0.0%", "45.7%"},
      {0.12345, "0.00%", "12.35%"}, {5, "00", "05"},             {0, "0", "0"},
      {2.5, "0", "3"},             {-7, "00", "-07"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
        << c.value << " " << c.pattern;
}

TEST(Format, DatePatterns) {
  const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 4));
  EXPECT_EQ(Format(t, QStringLiteral("dd-mm-yyyy")), "07-03-2026");
  EXPECT_EQ(Format(t, QStringLiteral("hh:mm:ss")), "09:05:04");
  EXPECT_EQ(Format(t, QStringLiteral("dd/mm/yyyy")), "07/03/2026");
  EXPECT_EQ(Format(t, QStringLiteral("yyyy-mm-dd")), "2026-03-07");
  // Alone, "m" counts every minute of the day: 9 h 5 min gives 9 × 60 + 5 = 545.
  EXPECT_EQ(Format(t, QStringLiteral("m:ss")), "545:04");  // minutes pass 59
}

}  // namespace
