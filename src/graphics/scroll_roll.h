#pragma once

namespace tavrin {

struct TForm1;

// A click on the scrolling staff roll stops it.
void StopScrollRoll(TForm1& e);

}  // namespace tavrin
