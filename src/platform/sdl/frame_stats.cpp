#include "platform/sdl/frame_stats.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/common/ticks.h"

namespace tavrin {
namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall-clock seconds since the process started (the kernel's start time, in clock ticks since
// boot); negative when it cannot be read.
double SecondsSinceProcessStart() {
    std::ifstream file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold blanks; the fields after it are counted from its closing ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Field 22 of the line is the start time; the fields after ')' start at field 3.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    if (!fields || ticks <= 0) return -1;
    return Seconds(CLOCK_BOOTTIME) - std::stod(field) / static_cast<double>(ticks);
}

}  // namespace

void FrameStats::BeginPresent() {
    if (measuring_) return;
    measuring_ = true;
    // The processor clocks are system calls, not read from memory: only for the printed figures.
    if (print_) presentStart_ = Seconds(CLOCK_THREAD_CPUTIME_ID);
}

void FrameStats::EndPresent() {
    measuring_ = false;
    ++presents_;
    ++secondPresents_;
    if (print_) secondPresentCpu_ += Seconds(CLOCK_THREAD_CPUTIME_ID) - presentStart_;
    if (firstShown_) return;
    firstShown_ = true;
    if (print_) {
        std::fprintf(stderr, "tavrin: stats: first frame after %.0f ms, %.0f ms CPU\n",
                     SecondsSinceProcessStart() * 1e3, Seconds(CLOCK_PROCESS_CPUTIME_ID) * 1e3);
    }
}

void FrameStats::Tick(uint32_t nowMs) {
    if (!print_) return;
    if (!started_) {
        started_ = true;
        secondStart_ = nowMs;
        processCpuAtStart_ = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        secondPresents_ = 0;
        secondPresentCpu_ = 0;
        return;
    }
    const int32_t elapsed = TicksBetween(secondStart_, nowMs);
    if (elapsed < 1000) return;
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double perPresent =
        secondPresents_ ? secondPresentCpu_ * 1e3 / static_cast<double>(secondPresents_) : 0;
    std::fprintf(stderr, "tavrin: stats: %.1f presents/s, %.3f ms CPU per present, %.2f%% CPU\n",
                 secondPresents_ * 1000.0 / elapsed, perPresent,
                 (cpu - processCpuAtStart_) * 1e5 / elapsed);
    secondStart_ = nowMs;
    processCpuAtStart_ = cpu;
    secondPresents_ = 0;
    secondPresentCpu_ = 0;
}

}  // namespace tavrin
