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
void FormDestroy(TForm1& e);

}  // namespace tavrin
