// Build step of the benchmarks: turns a desktop photograph into the 800x600 screen picture the
// decoder benchmarks use, so that the benchmark program itself only decodes.
//   scale_photo <photo.jpg> <out.png>

#include <algorithm>
#include <cstdio>

#include "core/resources/file_io.h"
#include "core/resources/jpeg_io.h"
#include "core/resources/png_io.h"

namespace {

// Averages the box of source pixels under each target pixel.
tavrin::Surface ScaleTo(const tavrin::Surface& src, int w, int h) {
    tavrin::Surface out(w, h);
    for (int y = 0; y < h; ++y) {
        const int y0 = y * src.Height() / h;
        const int y1 = std::max(y0 + 1, (y + 1) * src.Height() / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * src.Width() / w;
            const int x1 = std::max(x0 + 1, (x + 1) * src.Width() / w);
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) sum += src.Row(sy)[3 * sx + c];
                out.Row(y)[3 * x + c] =
                    static_cast<uint8_t>(sum / static_cast<unsigned>((y1 - y0) * (x1 - x0)));
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scale_photo <photo.jpg> <out.png>\n");
        return 2;
    }
    const auto jpeg = tavrin::ReadWholeFile(argv[1]);
    if (!jpeg) {
        std::fprintf(stderr, "scale_photo: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto photo = tavrin::DecodeJpeg(*jpeg);
    if (!photo) {
        std::fprintf(stderr, "scale_photo: %s is not a picture libjpeg reads\n", argv[1]);
        return 1;
    }
    const auto png = tavrin::EncodePng(ScaleTo(*photo, 800, 600));
    if (!png || !tavrin::WriteFileAtomic(argv[2], *png)) {
        std::fprintf(stderr, "scale_photo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
