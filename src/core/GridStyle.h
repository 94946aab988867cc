#pragma once
// The style appliers: copy the appearance settings of config.ini onto a list
// or onto the labels of the type-ahead search window, key by key in a fixed
// order. A failure ends the applier at that step (the keys before it stay
// applied) and is logged under "mConfig" and the applier's name.
//   LoadDataGrdEffect      section settingGrid: the manager's lists (and the
//                          player's, with the font size taken as text)
//   LoadDataGrdEffectList  section settingGrid_Main: the queue and hit lists
//   LoadDataGrdEffectFind  section settingGrid_Main2: lblKey, lblSong and
//                          their shadows lblKey2, lblSong2
// A colour number outside the colour range counts as not set.
class QWidget;

namespace platform::widgets {
class ListGrid;
}

namespace core {

// The font sizes the appearance dialogs offer. A stored size whose whole
// value lies outside them is never applied: the appliers leave the font's
// size as it is, and the dialogs refuse it.
constexpr int kMinFontSize = 8;
constexpr int kMaxFontSize = 70;
bool IsOfferedFontSize(double size);

void LoadDataGrdEffect(platform::widgets::ListGrid& list);
void LoadDataGrdEffectList(platform::widgets::ListGrid& list);
void LoadDataGrdEffectFind(QWidget* window);

}  // namespace core
