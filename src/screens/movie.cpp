#include "screens/movie.h"

#include "shell/engine.h"

namespace tavrin {

// No movie is ever started ("movie " is passed over), so none can have stopped.
void EndMovieIfStopped(TForm1&) {}

}  // namespace tavrin
