#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"
#include "core/script/variables.h"
#include "shell/modes.h"
#include "core/text/font_rasteriser.h"
#include "text/typing.h"

namespace tavrin {

// What the text effects of the interpreter draw on and wait with.
struct EffectContext {
    Surface& paintBox;
    Modes& modes;
    TextServices& services;  // the clock, waiting and showing the paint box
    FontRasteriser& font;
};

// "subtitle": a title card of one or two texts (separated by ',') fading in on black.
void SubtitleCommand(EffectContext& c, std::string_view argument);

// "special " 6: the share of the story's endings and events seen, in percent.
int CompletionPercent(const Variables& vars);
void ShowCompletion(EffectContext& c, const Variables& vars);

// "special " 5: the credits of an "endroll" script rolling up the right side of the screen.
struct CreditsRoll {
    uint32_t periodMs = 0;
    std::vector<std::string> lines;  // Shift-JIS, at most 100 bytes each
};
CreditsRoll ParseCreditsRoll(std::string_view script);  // NUL-separated lines
void RunCreditsRoll(EffectContext& c, const CreditsRoll& roll, const Surface& background);

// The font height of a subtitle text by its length in bytes.
int SubtitleHeight(size_t bytes);

}  // namespace tavrin
