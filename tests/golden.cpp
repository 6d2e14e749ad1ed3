/*
 * Checks a rendered PNG screenshot against a golden PNG, or writes the screenshot over the golden
 * when renewal is both allowed and asked for. MatchesGolden reads and decodes both files, then
 * calls CompareFrames. On a mismatch it writes a DiffPicture beside the screenshot and reports the
 * count and the inclusive range of the differing pixels. Both CompareFrames and DiffPicture walk
 * the larger of the two sizes and rely on PixelDiffers. PixelDiffers treats any coordinate outside
 * either surface as a difference.
 */
#include "golden.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/resources/file_io.h"
#include "core/resources/png_io.h"

namespace fs = std::filesystem;

namespace tavrin::testing {

// Only the exact value "1" turns renewal on; an unset variable, "0", "true" or an empty value all
// give false.
bool UpdatingGoldens() {
    const char* v = std::getenv("TAVRIN_UPDATE_GOLDENS");
    return v && std::strcmp(v, "1") == 0;
}

namespace {

// Pixels are three bytes wide, so pixel x starts at byte 3*x of its row. The bounds check comes
// first, so the memcmp never reads past the end of either surface.
bool PixelDiffers(const Surface& a, const Surface& b, int x, int y) {
    if (x >= a.Width() || y >= a.Height() || x >= b.Width() || y >= b.Height()) return true;
    return std::memcmp(a.Row(y) + 3 * x, b.Row(y) + 3 * x, 3) != 0;
}

}  // namespace

std::optional<FrameDiff> CompareFrames(const Surface& expected, const Surface& actual) {
    const int w = std::max(expected.Width(), actual.Width());
    const int h = std::max(expected.Height(), actual.Height());
    // left starts at the width and top at the height so that the first differing pixel lowers
    // them; right and bottom start at zero and are one past the last difference. For a single
    // differing pixel at (5,7) in a 10x10 frame this gives left 5, top 7, right 6, bottom 8.
    FrameDiff d{0, w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!PixelDiffers(expected, actual, x, y)) continue;
            ++d.pixels;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x + 1);
            d.bottom = std::max(d.bottom, y + 1);
        }
    }
    // Equal frames, including two empty surfaces, give no result at all.
    if (d.pixels == 0) return std::nullopt;
    return d;
}

Surface DiffPicture(const Surface& expected, const Surface& actual) {
    const int w = std::max(expected.Width(), actual.Width());
    const int h = std::max(expected.Height(), actual.Height());
    // The picture covers the union of both sizes, so the area outside the smaller frame shows up
    // in it.
    Surface out(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = out.Row(y);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + 3 * x;
            if (PixelDiffers(expected, actual, x, y)) {
                p[0] = 0;
                p[1] = 0;
                p[2] = 255;
            } else {
                // This branch is taken only when PixelDiffers returned false, which means (x,y)
                // lies inside both surfaces, so reading from actual here stays in range.
                const uint8_t* a = actual.Row(y) + 3 * x;
                // Integer division dims each channel; for example 200 becomes 66 and 2 becomes 0.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(a[c] / 3);
            }
        }
    }
    return out;
}

::testing::AssertionResult MatchesGolden(const fs::path& screenshot, const fs::path& golden,
                                         bool mayRenew) {
    const auto shotBytes = ReadWholeFile(screenshot);
    if (!shotBytes) return ::testing::AssertionFailure() << "no screenshot " << screenshot;
    auto shot = DecodePng(*shotBytes);
    if (!shot) return ::testing::AssertionFailure() << screenshot << ": " << shot.error();
    // Renewal happens only after the screenshot has decoded, so an unreadable screenshot never
    // replaces a golden. The bytes that are written are the file as read, not re-encoded.
    if (mayRenew && UpdatingGoldens()) {
        std::error_code ec;
        // A failure to create the folder is not reported here; it surfaces as a failed write on
        // the next step.
        fs::create_directories(golden.parent_path(), ec);
        if (!WriteFileAtomic(golden, *shotBytes)) {
            return ::testing::AssertionFailure() << "cannot write " << golden;
        }
        return ::testing::AssertionSuccess() << "updated " << golden;
    }
    const auto goldenBytes = ReadWholeFile(golden);
    if (!goldenBytes) {
        return ::testing::AssertionFailure()
               << "no golden " << golden << " (run with TAVRIN_UPDATE_GOLDENS=1 to make it)";
    }
    auto expected = DecodePng(*goldenBytes);
    if (!expected) return ::testing::AssertionFailure() << golden << ": " << expected.error();
    const auto diff = CompareFrames(*expected, *shot);
    if (!diff) return ::testing::AssertionSuccess();
    fs::path diffFile = screenshot;
    // For example, shot.png becomes shot.diff.png in the same folder.
    diffFile.replace_extension(".diff.png");
    WritePngFile(DiffPicture(*expected, *shot), diffFile);
    // right and bottom are exclusive, so one is subtracted to print an inclusive range; a single
    // pixel at (5,7) prints as x 5..5, y 7..7.
    return ::testing::AssertionFailure()
           << screenshot.filename() << " differs from " << golden << " in " << diff->pixels
           << " pixels within x " << diff->left << ".." << diff->right - 1 << ", y " << diff->top
           << ".." << diff->bottom - 1 << "; see " << diffFile;
}

}  // namespace tavrin::testing
