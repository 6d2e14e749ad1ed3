#pragma once

#include <cstdint>

namespace tavrin {

// Frame statistics of the window (--stats): the first frame's cost since the process started,
// then once a second the presents made, the CPU each took and the process's share of a core.
// Printed to stderr; counting goes on without printing for the backend's own tests.
class FrameStats {
  public:
    explicit FrameStats(bool print) : print_(print) {}

    // Around one present: the upload, the interface and the swap. A second Begin before the
    // End keeps the first start.
    void BeginPresent();
    void EndPresent();
    // Nothing was presented after all.
    void CancelPresent() { measuring_ = false; }
    // Called from the event loop; prints the last second's figures when one has passed.
    void Tick(uint32_t nowMs);

    uint64_t Presents() const { return presents_; }

  private:
    bool print_;
    uint64_t presents_ = 0;
    bool firstShown_ = false;
    bool measuring_ = false;
    double presentStart_ = 0;
    // The current second's figures.
    bool started_ = false;
    uint32_t secondStart_ = 0;
    double processCpuAtStart_ = 0;
    uint32_t secondPresents_ = 0;
    double secondPresentCpu_ = 0;
};

}  // namespace tavrin
