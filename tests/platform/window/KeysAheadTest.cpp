// Keys held while windows open and close reach them in the order typed, also
// when a key one hold gives opens a window with a hold of its own.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>
#include <gtest/gtest.h>

#include "platform/window/KeysAhead.h"

namespace {

using platform::window::KeysAhead;

// A window that notes what it is typed (Esc as "<Esc>") and hands F9 on.
class Typed : public QWidget {
 public:
  QString typed;
  std::function<void()> onF9;
  bool closeOnEscape = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F9 && onF9) return onF9();
    typed += e->key() == Qt::Key_Escape ? QStringLiteral("<Esc>") : e->text();
    if (closeOnEscape && e->key() == Qt::Key_Escape) hide();
  }
};

// Keys as typed: 'F' is F9, '\x1b' Esc, anything else the character.
std::vector<std::unique_ptr<QKeyEvent>> Keys(const char* typed) {
  std::vector<std::unique_ptr<QKeyEvent>> keys;
  for (const char* c = typed; *c; ++c) {
    const auto key = *c == 'F' ? Qt::Key_F9 : *c == '\x1b' ? Qt::Key_Escape : int(QChar::toUpper(char16_t(*c)));
    const QString text = *c == 'F' ? QString() : QString(QLatin1Char(*c));
    keys.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier, text));
  }
  return keys;
}

// The exit menu gives the keys typed behind "1" to the player window; F9
// among them opens the queue panel, through the player window's hold or
// modal with none, while the menu still has keys to give.
struct GivenRow {
  const char* name;
  const char* menuHolds;     // what the exit menu holds and gives the player window
  const char* playerHolds;   // typed later, held by the player window's own hold already
  const char* handedInLater; // typed later, handed to the player's hold by the X server once it begins
  bool panelHoldsItsKeys;    // F9 opens the panel through the player's hold, else shows it modal
  const char* panelTyped;
  const char* playerTyped;
};

void PrintTo(const GivenRow& row, std::ostream* out) { *out << row.name; }

class KeysGivenToTheWindowAKeyOpened : public ::testing::TestWithParam<GivenRow> {};

TEST_P(KeysGivenToTheWindowAKeyOpened, ActOnItInTheOrderTyped) {
  const GivenRow& row = GetParam();
  Typed player;
  Typed panel;
  panel.closeOnEscape = true;
  KeysAhead menuKeys;
  KeysAhead playerKeys;
  player.onF9 = [&] {
    if (!row.panelHoldsItsKeys) {
      panel.setWindowModality(Qt::ApplicationModal);
      panel.show();
      return;
    }
    playerKeys.Begin();
    for (const auto& key : Keys(row.handedInLater)) playerKeys.Hold(*key);
    panel.show();
    playerKeys.GiveTo(&panel, [&](const QKeyEvent& key) { player.typed += key.text(); });
  };
  player.show();
  if (*row.playerHolds) {
    playerKeys.Begin();
    for (const auto& key : Keys(row.playerHolds)) ASSERT_TRUE(playerKeys.Hold(*key));
  }

  menuKeys.Begin();
  for (const auto& key : Keys(row.menuHolds)) ASSERT_TRUE(menuKeys.Hold(*key));
  menuKeys.GiveTo(&player, {});

  EXPECT_EQ(panel.typed.toStdString(), row.panelTyped);
  EXPECT_EQ(panel.isVisible(), !panel.typed.endsWith(QStringLiteral("<Esc>")));
  EXPECT_EQ(player.typed.toStdString(), row.playerTyped);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, KeysGivenToTheWindowAKeyOpened,
    ::testing::Values(
        // The menu's keys left when F9 opened the panel were typed before
        // any the player's hold has, whether it had them first or later.
        GivenRow{"KeysLeftByAHoldWhoseKeyOpenedAWindowComeFirstInThatWindowsHold", "F\x1b" "10", "", "2", true,
                 "<Esc>", "102"},
        GivenRow{"PanelWithAHoldOfItsOwn", "F\x1b" "10", "2", "", true, "<Esc>", "102"},
        // A panel shown modal with no hold: the keys behind F9 are its own.
        GivenRow{"ModalPanelWithoutAHold", "Fse", "", "", false, "se", ""}),
    [](const ::testing::TestParamInfo<GivenRow>& info) { return std::string(info.param.name); });

}  // namespace
