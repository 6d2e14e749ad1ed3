#pragma once

namespace tavrin {

struct TForm1;

// Start-up of the text subsystem: fonts and the glyph cache, the window's pictures, the quick
// buttons, the glossary and the speaker tags.
void InitText(TForm1& e);

// Reads the "tips" glossary and its pop-up picture; 1 when the glossary could not be loaded.
int LoadGlossary(TForm1& e);

// Applies the font settings (start and the settings dialog).
void ReconfigureFont(TForm1& e);

}  // namespace tavrin
