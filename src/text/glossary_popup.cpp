/*
 * Shows at most one glossary pop-up at a time on the paint box and takes it down again.
 * GlossaryPointerMove finds the hot spot under the pointer and first takes down any other pop-up
 * through HideGlossaryPopup. It then composes the tips plate over the frame with the entry's
 * description and puts the result on the paint box. g.shownPopup holds 0 for none, otherwise the
 * hot spot's index plus one.
 */
#include "text/glossary_popup.h"

#include "core/graphics/pixel_ops.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr int kDescriptionX = 18;
constexpr int kDescriptionY = 14;
constexpr int kDescriptionPitch = 13;
constexpr int kDescriptionPoints = 12;

// The pop-up picture "sys_tips" holds its colour above its coverage.
int PopupWidth(const Glossary& g) {
    return g.tips.Width();
}
int PopupHeight(const Glossary& g) {
    return g.tips.Height() / 2;
}

PopupOrigin OriginOf(const Glossary& g, const GlossaryHotSpot& spot) {
    return GlossaryPopupOrigin(spot.x, spot.y, PopupWidth(g), PopupHeight(g));
}

// The pop-up's tips plate over the frame under it, with the entry's description.
void ComposePopup(TextContext& c, const GlossaryHotSpot& spot, PopupOrigin at) {
    Glossary& g = c.glossary;
    const Surface& tips = g.tips;
    const int w = PopupWidth(g);
    const int h = PopupHeight(g);
    // The frame under the pop-up is copied first, so the plate blends over the scene while the
    // frame itself stays untouched for HideGlossaryPopup.
    CopyOut(c.frame, at.x, at.y, w, h, g.popup);
    for (int r = 0; r < h; ++r) {
        MaskBlend(g.popup.Row(r), tips.Row(r), w, tips.Row(h + r), g.popup.Row(r));
    }
    const GlossaryEntry* entry = GlossaryEntryFor(g, spot.entry);
    if (entry == nullptr) return;
    FontRasteriser& font = c.t.glyphs.rasteriser;
    font.SetFont(FontRequest{Sjis("ＭＳ ゴシック"), kDescriptionPoints, true, false});
    int k = 0;
    for (const std::string& piece : DescriptionPieces(entry->description)) {
        font.DrawText(g.popup, kDescriptionX, kDescriptionY + kDescriptionPitch * k++, piece,
                      TextColour{0, 0, 0});
    }
    // The rasteriser is shared with glyph drawing, so the message font goes back once the
    // description is drawn.
    font.SetFont(c.t.glyphs.MessageFont);
}

}  // namespace

ScreenRect GlossaryPointerMove(TextContext& c, int x, int y) {
    Glossary& g = c.glossary;
    const int hit = FindHotSpot(g, x, y);
    // Still over the spot already shown (hit 2 while shownPopup is 3): nothing changes and the
    // area is empty.
    if (hit >= 0 && g.shownPopup == hit + 1) return {};
    const ScreenRect hidden = HideGlossaryPopup(c);
    if (hit < 0) return hidden;
    const GlossaryHotSpot& spot = g.hotSpots[static_cast<size_t>(hit)];
    const PopupOrigin at = OriginOf(g, spot);
    ComposePopup(c, spot, at);
    PutOnPaintBox(c, g.popup, at.x, at.y);
    g.shownPopup = hit + 1;
    return Bounds(hidden, {at.x, at.y, PopupWidth(g), PopupHeight(g)});
}

ScreenRect HideGlossaryPopup(TextContext& c) {
    Glossary& g = c.glossary;
    if (g.shownPopup == 0) return {};
    // The pop-up was placed wholly on screen; the frame goes back over exactly that place.
    const PopupOrigin at = OriginOf(g, g.hotSpots[static_cast<size_t>(g.shownPopup - 1)]);
    CopyOntoPaintBox(c, c.frame, {at.x, at.y, PopupWidth(g), PopupHeight(g)});
    g.shownPopup = 0;
    return {at.x, at.y, PopupWidth(g), PopupHeight(g)};
}

}  // namespace tavrin
