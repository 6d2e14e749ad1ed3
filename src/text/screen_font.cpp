/*
 * Builds font requests from the player's settings, copying only the face and boldness. It also
 * keeps a screen's rasteriser, creating it on first use and setting its font again on every call.
 */
#include "text/screen_font.h"

#include "text/glyphs.h"

namespace tavrin {

FontRequest PlayerFont(const TForm1& e, int size, bool sizeInPixels) {
    const FontSettings f = FontSettingsOf(e);
    FontRequest request;
    request.face = f.name;
    request.size = size;
    request.sizeInPixels = sizeInPixels;
    request.bold = f.bold;
    return request;
}

FontRasteriser& ScreenFont(std::unique_ptr<FontRasteriser>& font, const FontRequest& request) {
    if (!font) font = std::make_unique<FontRasteriser>();
    font->SetFont(request);
    return *font;
}

}  // namespace tavrin
