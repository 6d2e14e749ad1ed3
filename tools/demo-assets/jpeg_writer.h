#pragma once

#include <filesystem>

#include "core/graphics/surface.h"

namespace demo {

// Baseline JPEG through libjpeg-turbo, for the picture archive that holds JPEG entries.
bool WriteJpegFile(const tavrin::Surface& surface, const std::filesystem::path& file, int quality);

}  // namespace demo
