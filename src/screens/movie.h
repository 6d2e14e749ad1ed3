#pragma once

namespace tavrin {

struct TForm1;

// The timer's look at the movie player: a movie that has played to its end is closed and play
// goes on.
void EndMovieIfStopped(TForm1& e);

}  // namespace tavrin
