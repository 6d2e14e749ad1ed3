#pragma once

namespace tavrin {

struct TForm1;

// Main window creation: installation values, then InitEngine.
void FormCreate(TForm1& e);
// The initialisation sequence: settings, archives, surfaces, variables, start flags.
void InitEngine(TForm1& e);
// The first idle round of play: loads "main" (or closes when start-up failed).
void StartMainScript(TForm1& e);
// A close request; true lets the window close.
bool FormCloseQuery(TForm1& e);
// The session or the display asks the program to end: the system data is saved and the window
// closes without the question; FormDestroy then closes the sound as at every end.
void EndWithoutAsking(TForm1& e);
void FormDestroy(TForm1& e);
// At the end, the framed window's place and size into "Left", "Top", "WindowWidth" and
// "WindowHeight", for the next start.
void RememberWindowPlace(TForm1& e);

}  // namespace tavrin
