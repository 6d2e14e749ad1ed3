#pragma once

#include "core/graphics/surface.h"
#include "core/graphics/surface_regions.h"

namespace tavrin {

// What shows the game screen to the player: the window's presenter. The headless backend can
// hand every frame it shows to one, so a recorded play-through runs through the real window's
// drawing on the virtual clock and its screenshots are what the window presented.
class ScreenPresenter {
  public:
    virtual ~ScreenPresenter() = default;
    // Shows the 800x600 game screen as it is now; `drawn` holds the areas the engine drew on
    // since the last present (the whole screen when it does not know). The presenter finds what
    // changed inside them and presents nothing when nothing did.
    virtual void Present(const Surface& screen, const DirtyRegion& drawn) = 0;
    // The game screen as the window shows it now, read back from the window.
    virtual Surface PresentedScreen() = 0;
    // False once the window check found a present unlike the engine's screen (it then said
    // which on stderr).
    virtual bool CheckPassed() const = 0;
};

}  // namespace tavrin
