#pragma once

// Animation entries as folders: numbered JPEG frames, an optional sound track and anim.txt,
// which holds the period, the frame size and each frame's file, kind and offsets.
//
//   period 50
//   size 320 240
//   sound sound.wady          (or a .wav file, stored with the step codec)
//   frame 000.jpg 0 0 0       (file, kind 0 full / 1 partial / 2 catch-up, x, y)
//
// A folder written from an entry packs back into the same bytes.

#include <filesystem>

#include "core/common/bytes.h"
#include "core/common/result.h"

namespace tvntool {

inline constexpr char kAnimationList[] = "anim.txt";

bool IsAnimationFolder(const std::filesystem::path& dir);
tavrin::Result<tavrin::Bytes> AnimationEntryFromFolder(const std::filesystem::path& dir);
// Writes the frames, the sound (as it is stored, and as WAV to listen to) and anim.txt; an
// empty text on success.
std::string AnimationEntryToFolder(tavrin::ByteSpan entry, const std::filesystem::path& dir);

}  // namespace tvntool
