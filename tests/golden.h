#pragma once

// Exact comparison of screenshots with committed golden pictures. All of the engine's pixel
// arithmetic is integer and its glyphs come from the pinned FreeType and IPA fonts, so a frame
// either matches to the byte or something changed.
//
// When a frame differs, a picture of the difference is written beside the screenshot
// (NAME.diff.png: the new frame dimmed, the differing pixels in red) and the check fails with
// the count and the box of the differing pixels. After an intended change, run the tests with
// TAVRIN_UPDATE_GOLDENS=1 to write the new frames over the goldens, look at them, and commit.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/graphics/surface.h"

namespace tavrin::testing {

struct FrameDiff {
    long pixels = 0;  // pixels whose bytes differ; every pixel when the sizes differ
    int left = 0, top = 0, right = 0, bottom = 0;  // box of the differing pixels, exclusive
};

// Nothing when the two frames are equal in size and in every pixel.
std::optional<FrameDiff> CompareFrames(const Surface& expected, const Surface& actual);

// The actual frame at a third of its brightness with every differing pixel pure red; where
// the sizes differ, the area outside the smaller frame counts as differing.
Surface DiffPicture(const Surface& expected, const Surface& actual);

// Compares the PNG screenshot with the PNG golden. With TAVRIN_UPDATE_GOLDENS set to 1 the
// screenshot is copied over the golden (creating its folder) and the check passes, unless
// mayRenew is false (a frame that must equal a golden made elsewhere).
::testing::AssertionResult MatchesGolden(const std::filesystem::path& screenshot,
                                         const std::filesystem::path& golden, bool mayRenew = true);

bool UpdatingGoldens();

}  // namespace tavrin::testing
