#pragma once

namespace tavrin {

// The S variables the engine itself reads or writes. Scripts see them as S000..S199; they are
// saved with the game.
namespace sv {
inline constexpr int kSaveLoadAvailability = 0;  // 0 all, 1 no saving, 2 and 3 none
inline constexpr int kMusicRequested = 3;
inline constexpr int kDateShown = 4;
inline constexpr int kMusicCurrent = 5;
inline constexpr int kCustomSurname = 6;     // $0 differs from the default surname
inline constexpr int kFullScreenDarken = 8;  // the scene is darkened by this × 16
inline constexpr int kFullScreenRedraw = 9;  // 0 compose clears the page, 1 redraws it
inline constexpr int kResumePoint = 10;      // "backto"
inline constexpr int kSceneFilter = 11;
inline constexpr int kMirrorFullCharacter = 12;
inline constexpr int kSceneFilterDarkness = 13;
inline constexpr int kSecondPartsSheet = 15;
inline constexpr int kTransitionSteps = 16;  // transition 17
inline constexpr int kTransitionCut = 19;    // a click cut a transition short
inline constexpr int kLeftCentre = 20;
inline constexpr int kRightCentre = 21;
inline constexpr int kCharacterLayers = 23;  // CharacterLayerBits
inline constexpr int kCharacterOrder = 24;
inline constexpr int kReadMarkAfterLoad = 25;
inline constexpr int kAutoLevel = 26;  // 0 auto mode off, 1 shortest .. 10 longest
inline constexpr int kLastAutoLevel = 27;
inline constexpr int kNoAutoSave = 28;
inline constexpr int kNameInput = 31;
inline constexpr int kFullScreenScroll = 32;
inline constexpr int kAnimationAborted = 40;
inline constexpr int kWindowBuilt = 50;
inline constexpr int kWindowStyle = 51;  // "TXWStyle"
inline constexpr int kSel2Choice = 54;
inline constexpr int kCharacterClosesWindow = 55;
inline constexpr int kQuickSkip = 60;  // S060..S066: the quick buttons' states
inline constexpr int kQuickAuto = 61;
inline constexpr int kQuickPressedFirst = 63;
inline constexpr int kQuickPressedLast = 65;
inline constexpr int kQuickBacklog = 65;  // pressed while the backlog opens from keys
inline constexpr int kDramaMode = 70;
inline constexpr int kSurnameIntoName = 80;
inline constexpr int kClearCount = 100;      // "Clear"
inline constexpr int kFullScreenText = 150;  // "mode "
inline constexpr int kNavigation = 151;      // auto-navigation: 0 off, 1 recording, 2 replaying
inline constexpr int kNavigationCount = 152;
inline constexpr int kNavigationIndex = 153;
}  // namespace sv

// S151's values.
inline constexpr int kNavigationOff = 0;
inline constexpr int kNavigationRecording = 1;
inline constexpr int kNavigationReplaying = 2;

}  // namespace tavrin
