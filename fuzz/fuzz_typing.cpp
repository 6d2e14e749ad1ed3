// Types arbitrary script lines into a page, as the interpreter hands them over, on the headless
// backend's paint box. The first byte picks the layer, skipping, drama mode and drawing mode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "text/glossary_popup.h"
#include "text/message_window.h"
#include "text/quick_button_bar.h"
#include "core/text/sjis.h"
#include "text/typing.h"

namespace {

using namespace tavrin;

// The whole text setup, built once and reset per input; c holds references to the members declared
// above it, so those must stay declared before c for it to see constructed objects.
struct Fuzzer {
    HeadlessPlatform platform;
    TextState t;
    Variables vars;
    Modes modes;
    SettingsMirror settings;
    Glossary glossary;
    Surface frame{800, 600}, scene{800, 600};
    TextServices services;
    FrameState timing;
    TextContext c{t,        vars,  modes, settings, glossary, frame, scene, platform.PaintBox(),
                  services, timing};

    // Font, a one-entry glossary with two speaker tags, the tip and quick-button sheet sizes, then
    // the window plate drawn through c; this runs once per process because the Fuzzer is static.
    Fuzzer() {
        ReconfigureFont(t.glyphs, FontSettings{Sjis("ＭＳ 明朝"), 21, false, true});
        glossary.entries = {{Sjis("用語"), Sjis("説明の文")}};
        glossary.SpeakerTagList = {Sjis("【甲】"), Sjis("【？？？】")};
        glossary.tips.Resize(160, 120);
        t.quick.sheet.Resize(184, 110);
        BuildWindowPlate(c);
    }

    // Flag bits: bit 0 to S[150], bits 1-2 to SkipState, bit 3 to S[70], bits 4-5 to S[26], bit 6
    // set turns smoothing off. For 0x45: S[150]=1, SkipState=2, S[70]=0, S[26]=0, smoothed false.
    void Reset(uint8_t flags) {
        ClearTextPage(t.page);
        ClearTextLog(t.log);
        ForgetHotSpots(glossary);
        t.InsertText.clear();
        t.insertPosition = 0;
        t.pendingHotSpot = -1;
        t.CharDelay = 1;
        // Modes are reset before SkipState is set from the flags, or the reset would wipe it.
        modes = Modes{};
        vars.S[150] = flags & 1;
        modes.SkipState = static_cast<SkipStateValue>((flags >> 1) & 3);
        vars.S[70] = (flags >> 3) & 1;
        vars.S[26] = (flags >> 4) & 3;
        t.glyphs.settings.smoothed = (flags & 0x40) == 0;
        vars.SetStringSlot(0, "abc");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fuzzer f;
    if (size == 0) return 0;
    f.Reset(data[0]);
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!input.empty()) {
        const size_t end = input.find('\n');
        const std::string line(input.substr(0, end));
        // A last line without a newline gives end npos: substr takes the rest and input becomes
        // empty, ending the loop.
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        int position = 0;
        bool needNext = false;
        // TypeLine is called until it asks for the next line; 4096 steps cap a line that never
        // does.
        for (int steps = 0; !needNext && steps < 4096; ++steps) {
            TypeLine(f.c, line, position, needNext);
            // A wait is answered at once so typing carries on: any nonzero kind except 2 also
            // starts a new page, then the wait is cleared.
            if (f.modes.WaitKind != 0) {
                if (f.modes.WaitKind != 2) NewPage(f.c);
                f.modes.WaitKind = kWaitNone;
            }
        }
        GlossaryPointerMove(f.c, 50, 480);
    }
    return 0;
}
