// The soak: the demo played headless for a long stretch of virtual time, over and over, with
// auto mode on and every choice taken at random from a seed. It fails when the memory grows by
// more than a limit between the hour after every ending was first played and the last, or when some
// ending was never reached; the caller also fails it on any line on stderr.
//
// Memory is sampled each time the title menu comes back, so every sample sees the same scene
// loaded: a sample taken in the middle of a scene holds that scene's pictures and sounds, and
// from one scene to the next the resident size swings by a few megabytes without any leak.
// The first hour compared starts once every ending has been played: the first time a scene
// runs, the buffers it keeps for reuse (an animation's frames, a roll's pictures) add a step of
// a megabyte or two that is not growth. Both the resident size and the heap in use are
// compared, each as the largest sample of the hour.
//
//   tavrin_soak GAME_DIR WORK_DIR [HOURS] [SEED]
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/script/system_vars.h"
#include "platform/headless/headless_platform.h"
#include "shell/engine.h"
#include "shell/events.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace fs = std::filesystem;
using namespace tavrin;

namespace {

constexpr uint32_t kHourMs = 3'600'000;
constexpr uint32_t kLookEveryMs = 100;
constexpr int64_t kGrowthLimitBytes = 2 << 20;
constexpr int kEndingFlags[] = {1, 2, 3};  // E001..E003, set by the three endings
constexpr int kSoakAutoLevel = 3;
constexpr uint32_t kAnswerAgainMs = 5000;
// Where the choice box puts option i of n, and the places of the garden map (the demo's layout).
int OptionY(int i, int n) {
    return 190 - 25 * n + 50 * i + 24;
}
constexpr Point kMapPlaces[] = {{180, 470}, {660, 280}, {400, 245}};

struct MemorySample {
    uint32_t at = 0;  // virtual time, ms
    int64_t resident = 0;
    int64_t heap = 0;
    bool everyEnding = false;  // every ending had been reached by then
};

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

class Soak {
  public:
    Soak(const fs::path& game, const fs::path& work, uint32_t seed)
        : engine_(platform_, Paths{game, work / "save", work / "config" / "settings.ini", {}}),
          sink_(engine_),
          random_(seed) {
        platform_.SetEvents(&sink_);
        FormCreate(engine_);
    }
    ~Soak() {
        FormDestroy(engine_);
        platform_.SetEvents(nullptr);
    }

    // Plays until the virtual clock reaches ms; false when the game closed on its own.
    bool PlayUntil(uint32_t ms) {
        while (platform_.TickCount() < ms) {
            if (platform_.Closed()) return false;
            const uint32_t look = platform_.TickCount() + kLookEveryMs;
            while (!platform_.Closed() && platform_.TickCount() < look) {
                if (!platform_.DispatchOneEvent()) ApplicationIdle(engine_);
            }
            Look();
        }
        return true;
    }

    const std::vector<MemorySample>& Samples() const { return samples_; }
    int Choices() const { return choices_; }
    int Titles() const { return titles_; }
    bool Ending(int flag) const { return TestBit(engine_.vars.E, flag); }

  private:
    void Look() {
        const Modes& m = engine_.modes;
        const bool choosing = (m.ChoiceMode == kChoiceWindow || m.ChoiceMode == kChoiceFullScreen ||
                               m.ChoiceMode == kChoiceClickmap) &&
                              !m.ModalBusy;
        if (!choosing) {
            answered_ = false;
            // Auto mode turns the pages; the title and the menus switch it off.
            if (engine_.vars.S[sv::kAutoLevel] == 0)
                engine_.vars.S[sv::kAutoLevel] = kSoakAutoLevel;
            return;
        }
        // A pick that does nothing (a place already visited, a click lost in a fade) is
        // answered again with another random pick.
        const uint32_t now = platform_.TickCount();
        if (answered_ && now - answeredAt_ < kAnswerAgainMs) return;
        answered_ = true;
        answeredAt_ = now;
        ++choices_;
        Point at{400, 60};
        bool newGame = false;
        if (m.ChoiceMode == kChoiceClickmap) {
            at = kMapPlaces[random_() % std::size(kMapPlaces)];
        } else {
            const int n = static_cast<int>(engine_.choice.options.size());
            if (n == 0) return;
            int pick = static_cast<int>(random_() % static_cast<uint32_t>(n));
            if (engine_.script.currentName == "main" || engine_.script.currentName == "MAIN") {
                // The title menu: always a new game (the other entries open screens that wait
                // for their own buttons, and the last one quits).
                ++titles_;
                const struct mallinfo2 heap = mallinfo2();
                samples_.push_back({now, ResidentBytes(),
                                    static_cast<int64_t>(heap.uordblks + heap.hblkhd),
                                    std::all_of(std::begin(kEndingFlags), std::end(kEndingFlags),
                                                [this](int flag) { return Ending(flag); })});
                pick = 0;
                newGame = true;
            }
            at = {400, OptionY(pick, n)};
        }
        std::vector<InputEvent> events(2);
        events[0].time = now + 300;
        events[0].kind = InputEvent::Kind::Move;
        events[1].time = now + 700;
        events[1].kind = InputEvent::Kind::Click;
        for (auto& e : events) {
            e.x = at.x;
            e.y = at.y;
        }
        if (newGame) {
            // A new game first asks for the narrator's name: the default names are taken. The
            // answer waits in the input until the dialog is up.
            InputEvent name;
            name.time = now + 2200;
            name.kind = InputEvent::Kind::Dialog;
            name.name = "TForm2";
            name.fields = {"ok"};
            events.push_back(std::move(name));
        }
        platform_.SetInput(std::move(events));
    }

    HeadlessPlatform platform_;
    TForm1 engine_;
    EngineEventSink sink_;
    std::mt19937 random_;
    std::vector<MemorySample> samples_;
    bool answered_ = false;
    uint32_t answeredAt_ = 0;
    int choices_ = 0;
    int titles_ = 0;
};

// The largest of the samples taken in [from, to): each field on its own.
MemorySample LargestIn(const std::vector<MemorySample>& samples, uint32_t from, uint32_t to) {
    MemorySample largest;
    for (const MemorySample& s : samples) {
        if (s.at < from || s.at >= to) continue;
        largest.at = s.at;
        largest.resident = std::max(largest.resident, s.resident);
        largest.heap = std::max(largest.heap, s.heap);
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavrin_soak GAME_DIR WORK_DIR [HOURS] [SEED]\n");
        return 2;
    }
    const fs::path game = argv[1];
    const fs::path work = argv[2];
    const uint32_t hours = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 24;
    const uint32_t seed = argc > 4 ? static_cast<uint32_t>(std::atoi(argv[4])) : 1;
    if (hours < 2 || hours > 1000) {
        std::fprintf(stderr, "tavrin_soak: between 2 and 1000 hours\n");
        return 2;
    }
    fs::remove_all(work);
    fs::create_directories(work / "save");

    auto soak = std::make_unique<Soak>(game, work, seed);
    const bool ran = soak->PlayUntil(hours * kHourMs);
    bool ok = ran;
    std::printf("soak: %u hours of virtual time, %d choices, %d title menus\n", hours,
                soak->Choices(), soak->Titles());
    if (!ran) std::fprintf(stderr, "tavrin_soak: the game closed before the end\n");
    // The hour after every ending had first been played.
    uint32_t settled = hours * kHourMs;
    for (const MemorySample& s : soak->Samples()) {
        if (s.everyEnding) {
            settled = s.at;
            break;
        }
    }
    const MemorySample early = LargestIn(soak->Samples(), settled, settled + kHourMs);
    const MemorySample late = LargestIn(soak->Samples(), (hours - 1) * kHourMs, hours * kHourMs);
    std::printf(
        "soak: at the title, the hour after every ending was played (from minute %u): resident "
        "%lld KiB, heap in use %lld KiB; the last hour: %lld KiB, %lld KiB\n",
        settled / 60000, static_cast<long long>(early.resident / 1024),
        static_cast<long long>(early.heap / 1024), static_cast<long long>(late.resident / 1024),
        static_cast<long long>(late.heap / 1024));
    if (early.at == 0 || late.at == 0 || settled + kHourMs > (hours - 1) * kHourMs) {
        std::fprintf(stderr, "tavrin_soak: no hour after every ending was played to compare\n");
        ok = false;
    }
    if (late.resident - early.resident > kGrowthLimitBytes) {
        std::fprintf(stderr, "tavrin_soak: resident memory grew by %lld KiB\n",
                     static_cast<long long>((late.resident - early.resident) / 1024));
        ok = false;
    }
    if (late.heap - early.heap > kGrowthLimitBytes) {
        std::fprintf(stderr, "tavrin_soak: heap in use grew by %lld KiB\n",
                     static_cast<long long>((late.heap - early.heap) / 1024));
        ok = false;
    }
    for (int flag : kEndingFlags) {
        if (!soak->Ending(flag)) {
            std::fprintf(stderr, "tavrin_soak: ending E%03d never reached\n", flag);
            ok = false;
        }
    }
    soak.reset();
    return ok ? 0 : 1;
}
