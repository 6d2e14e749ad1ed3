#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "core/graphics/surface.h"

namespace demo {

struct Picture {
    std::string name;  // entry name, as the scripts and the engine ask for it
    tavrin::Surface surface;
    bool jpeg = false;  // goes into the JPEG archive instead of the packed ones
};

// Every picture of the demo: backgrounds, event pictures, characters with their masks, the
// clickmap's parts sheet and the system pictures in the layouts the engine reads.
// fonts: Mincho for titles, Gothic for labels.
std::vector<Picture> DrawAllPictures(Font& mincho, Font& gothic);

// What "tvntool new" starts a game with: the background Agarden, the character Bhero with its
// mask Mhero, and every system picture of the demo.
std::vector<Picture> DrawStarterPictures(Font& mincho, Font& gothic);

// The recollection screen's pictures (recollection_pictures.cpp).
void RecollectionPictures(std::vector<Picture>& out, Font& mincho, Font& gothic);

}  // namespace demo
