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
class QWidget;

namespace platform::widgets {
class ListGrid;
}

namespace core {

void LoadDataGrdEffect(platform::widgets::ListGrid& list);
void LoadDataGrdEffectList(platform::widgets::ListGrid& list);
void LoadDataGrdEffectFind(QWidget* window);

}  // namespace core
