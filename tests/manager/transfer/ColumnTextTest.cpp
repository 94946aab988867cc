/*
 * ApplyColumnText edits one column of each row of a ListGrid from four typed values: a count of
 * characters cut from the front, a count cut from the back, a text to remove and a replacement
 * text. The table test runs every case on a two-row grid and expects the same result in both rows,
 * with the neighbouring column and the row's check left as they were. The second test expects a
 * count out of range to throw an Overflow BasicError before the grid changes. It also expects the
 * frmAddFile_CutWord tool on the same grid to log that error and stay open, and then to apply
 * valid counts and close.
 */
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "manager/transfer/ColumnText.h"
#include "manager/transfer/frmAddFile_CutWord.h"
#include "platform/basic/BasicError.h"
#include "platform/widgets/ListGrid.h"

namespace {

using namespace manager::transfer;
using platform::widgets::ListGrid;
using tunora::test::ManagerTest;

// One table row: the cell text, the four values as typed in the tool (front count, back count,
// text removed, replacement), and the cell expected afterwards.
struct CutCase {
  const char* cell;
  const char* front;
  const char* back;
  const char* remove;
  const char* replace;
  const char* result;
};

class ColumnTextTest : public ManagerTest {};

TEST_F(ColumnTextTest, EditsTheWholeColumnAsTheTableSays) {
  // Worked first row: "Love Song" with front 2 and back 1 loses "Lo" and "g", leaving "ve Son"; a
  // replacement with more than blanks takes the whole cell, trimmed, so "  ใหม่ " gives "ใหม่".
  const CutCase cases[] = {
      {"Love Song", "2", "1", "", "", "ve Son"},
      {"Love Song", "0", "0", "", "", "Love Song"},
      {"abc", "5", "0", "", "", ""},
      {"abc", "-1", "0", "", "", "abc"},       // a negative front count cuts nothing
      {"abc", "0", "3", "", "", ""},           // a back count equal to the length empties it
      {"abc", "0", "4", "", "", "abc"},        // a longer one is not applied
      {" a b ", "0", "0", " ", "", "ab"},      // one blank removes every blank
      {"abab", "0", "0", "ab", "", "abab"},    // two characters remove nothing
      {"aAbB", "0", "0", "A", "", "abB"},      // letter case counts
      {"Love Song", "12abc", "0", "", "", ""}, // the number at the start counts
      {"Love Song", "abc", "0", "", "", "Love Song"},
      {"Love Song", "1", "1", "", "   ", "ove Son"},  // blanks only: no replacement
      {"Love Song", "1", "1", "", "  ใหม่ ", "ใหม่"},
      {"เพลงรัก", "0", "3", "", "", "เพลง"},
  };
  // A fresh grid per case: row 1 is one cell shorter and has check 1, row 0 has an extra file cell
  // and no check, so a result that depends on row length or check shows up.
  for (const auto& c : cases) {
    ListGrid grid;
    grid.AddRow({QString(), QString(), QString::fromUtf8(c.cell), QStringLiteral("artist"), QStringLiteral("f.mp3")});
    grid.AddRow({QString(), QString(), QString::fromUtf8(c.cell), QStringLiteral("artist")});
    grid.SetCellCheck(1, 1);
    // Column 3 is the third value handed to AddRow (the cell text); column 4 holds "artist" and
    // must not change.
    ApplyColumnText(grid, 3,
                    {QString::fromUtf8(c.front), QString::fromUtf8(c.back), QString::fromUtf8(c.remove),
                     QString::fromUtf8(c.replace)});
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(grid.CellText(row, 3), QString::fromUtf8(c.result)) << c.cell << " " << c.front << "/" << c.back;
      EXPECT_EQ(grid.CellText(row, 4), QStringLiteral("artist"));  // the other column stays
    }
    EXPECT_EQ(grid.CellCheck(1), 1);
  }
}

TEST_F(ColumnTextTest, CountsBeyondSixteenBitsChangeNothingAndKeepTheToolOpen) {
  ListGrid grid;
  grid.AddRow({QString(), QString(), QStringLiteral("title"), QStringLiteral("artist")});
  // Each of the three, 32767 too, must throw Overflow; none may reach the cell, which still reads
  // "artist" after the loop.
  for (const char* count : {"99999", "1e99", "32767"}) {
    try {
      ApplyColumnText(grid, 4, {QString::fromUtf8(count), QStringLiteral("0"), {}, {}});
      ADD_FAILURE() << count;
    } catch (const platform::BasicError& e) {
      EXPECT_EQ(e.number(), platform::err::Overflow);
    }
  }
  EXPECT_EQ(grid.CellText(0, 4), QStringLiteral("artist"));

  // Through the tool: the error is logged and shown, the tool stays open.
  frmAddFile_CutWord tool(&grid, 4);
  // The tool's front-count box lists 0 to 30, 31 items, and starts at 0.
  EXPECT_EQ(tool.cboBef->count(), 31);
  EXPECT_EQ(tool.cboBef->itemText(30), QStringLiteral("30"));
  EXPECT_EQ(tool.cboBef->currentText(), QStringLiteral("0"));
  tool.show();
  // The out-of-range count goes in the back-count box; cmdOK_Click handles the error itself, so
  // the call returns and the tool stays open.
  tool.cboAef->setEditText(QStringLiteral("99999"));
  tool.cmdOK_Click();
  EXPECT_TRUE(tool.isVisible());
  EXPECT_EQ(grid.CellText(0, 4), QStringLiteral("artist"));
  EXPECT_TRUE(Log().contains(QStringLiteral("frmAddFile_CutWord.cmdOK_Click"))) << Log().toStdString();

  // A valid back count of 2 then applies and closes the tool: "artist" becomes "arti", and the
  // title in column 3 stays.
  tool.cboAef->setEditText(QStringLiteral("2"));
  tool.cmdOK_Click();
  EXPECT_FALSE(tool.isVisible());
  EXPECT_EQ(grid.CellText(0, 4), QStringLiteral("arti"));
  EXPECT_EQ(grid.CellText(0, 3), QStringLiteral("title"));
}

}  // namespace
