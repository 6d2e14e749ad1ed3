#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/ticks.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/input_script.h"
#include "platform/movie/ffmpeg_movie.h"
#include "platform/platform.h"
#include "platform/screen_presenter.h"

namespace tavrin {

// A platform without window or devices: a virtual clock that starts at 0 and moves only by
// Sleep, input from a script at its virtual times, message boxes answered from the script, and
// a real paint box that can be saved as PNG. Every run with the same input gives the same
// frames.
class HeadlessPlatform : public Platform {
  public:
    HeadlessPlatform();

    void SetInput(std::vector<InputEvent> events);
    // The run ends (as if the window closed) once the virtual clock reaches this time.
    void SetUntil(uint32_t ms) { until_ = ms; }
    // Called for "state FILE" events; the shell writes the dump and answers whether it could.
    void SetStateWriter(std::function<bool(const std::string&)> writer) {
        stateWriter_ = std::move(writer);
    }
    // Without --until: once the input has no events left, the run ends (as if the window
    // closed) when `movedOn` has answered false for `limitMs` of virtual time on end; it is
    // asked whether the game moved on by itself since it was last asked.
    void SetIdleLimit(uint32_t limitMs, std::function<bool()> movedOn) {
        idleLimit_ = limitMs;
        movedOn_ = std::move(movedOn);
        idleSince_ = now_;
    }
    // The run ended because the game waited for the player with no events left.
    bool EndedIdle() const { return endedIdle_; }
    // Screenshot and state events whose file could not be written.
    int WriteFailures() const { return writeFailures_; }
    // The events not delivered when the run ended, in time order.
    const std::deque<InputEvent>& Undelivered() const { return pending_; }
    std::optional<uint32_t> Until() const { return until_; }

    uint32_t TickCount() override { return now_; }
    void Sleep(uint32_t ms) override { now_ += ms; }
    // Moves the clock on by ms, or only to the next scripted event when that falls due sooner.
    void SleepUntilInput(uint32_t ms) override;
    uint32_t WallClockSeconds() override { return 0; }
    int DesktopWidth() override { return 1920; }
    Surface& Screen() override { return paintBox_; }
    void PresentDrawn() override {
        ++refreshCount_;
        const DirtyRegion drawn = TakeDrawn();
        if (presenter_) presenter_->Present(ShownScreen(), drawn);
        if (refreshObserver_) refreshObserver_();
    }
    // Hands every frame shown to a window's presenter as well; screenshots are then what the
    // window presented.
    void SetPresenter(ScreenPresenter* presenter) { presenter_ = presenter; }
    // For tests: runs after every Refresh, to look at what was shown or to make showing it take
    // virtual time (Sleep), as on a slow machine.
    void SetRefreshObserver(std::function<void()> observer) {
        refreshObserver_ = std::move(observer);
    }
    bool DispatchOneEvent() override;
    void PumpMessages() override;
    Point WindowPosition() override { return windowPosition_; }
    void MoveWindow(Point topLeft) override { windowPosition_ = topLeft; }
    Extent WindowSize() override { return windowSize_; }
    void PlaceWindow(Point topLeft, bool placed, Extent size) override {
        if (placed) windowPosition_ = topLeft;
        if (size.width > 0 && size.height > 0) windowSize_ = size;
    }
    Point CursorPosition() override { return cursor_; }
    void SetCursorPosition(Point p) override { cursor_ = p; }
    void ShowToolbar(const ToolbarModel& model) override { toolbar_ = model; }
    bool SetDisplayMode(DisplayMode mode) override {
        if (mode == DisplayMode::FullScreen && fullScreenFails_) return false;
        displayMode_ = mode;
        return true;
    }
    void SetWholeScaling(bool wholeOnly) override { wholeScaling_ = wholeOnly; }
    // Nothing to show: the input script picks menu items by name with "toolbar".
    void PopupMenu(Point at) override { popupMenus_.push_back(at); }
    // Answered by the input script's next event: "menu ITEM" picks the item of that caption;
    // screenshots, state dumps and message-box answers are taken while the menu is up; any
    // other event closes it without a pick and then reaches the game. The virtual clock runs
    // on to the event's time with the timer ticking.
    int ContextMenu(Point at, const std::vector<std::string>& itemsSjis) override;
    MessageBoxResult MessageBox(std::string_view textSjis, std::string_view captionSjis,
                                MessageBoxKind kind, MessageBoxIcon icon) override;
    // Answered by the input script's "dialog" events for this dialog (and "key Return",
    // "key Escape"); the virtual clock runs on to each event's time with the timer ticking.
    // Without a further event the dialog is cancelled, or closed if it cannot be.
    void RunDialog(Dialog& dialog) override;
    bool HasAudioDevice() override { return audio_.Ready(); }
    HeadlessAudio& Audio() override { return audio_; }
    void SetClipboardText(std::string_view utf8) override { clipboard_.emplace_back(utf8); }
    FfmpegMoviePlayer& Movies() override { return movies_; }
    // What the screen shows: the movie panel while it is up, else the paint box.
    const Surface& Shown() const { return movies_.PanelShown() ? movies_.Panel() : paintBox_; }
    // The same as a whole game screen: a movie panel of another size from the top-left corner,
    // black beyond it, as a window shows it.
    const Surface& ShownScreen();
    void RequestClose() override { closed_ = true; }
    // Past --until the run ends, once the events scripted before that time have been delivered.
    bool Closed() const override {
        return closed_ || endedIdle_ ||
               (until_ && Due(*until_) &&
                (pending_.empty() || TicksBetween(*until_, pending_.front().time) >= 0));
    }

    // For tests.
    const ToolbarModel& Toolbar() const { return toolbar_; }
    struct ShownBox {
        std::string text;     // Shift-JIS
        std::string caption;  // Shift-JIS
        MessageBoxResult answer;
    };
    const std::vector<ShownBox>& MessageBoxes() const { return boxes_; }
    int RefreshCount() const { return refreshCount_; }
    // Every text put on the clipboard, in order.
    const std::vector<std::string>& Clipboard() const { return clipboard_; }
    // Where each pop-up menu was asked for, in order.
    const std::vector<Point>& PopupMenus() const { return popupMenus_; }
    DisplayMode CurrentDisplayMode() const { return displayMode_; }
    bool WholeScaling() const { return wholeScaling_; }
    // A system clock that steps back: every reading from now on is ms earlier (SDL's tick count
    // comes back a millisecond behind an earlier reading after a sleep).
    void StepClockBack(uint32_t ms) { now_ -= ms; }
    // A monitor that refuses full screen.
    void SetFullScreenFails(bool fails) { fullScreenFails_ = fails; }
    // The dialogs shown, by name, in order.
    const std::vector<std::string>& Dialogs() const { return dialogs_; }
    struct ShownContextMenu {
        Point at;
        std::vector<std::string> items;  // Shift-JIS
        int picked = -1;
    };
    const std::vector<ShownContextMenu>& ContextMenus() const { return contextMenus_; }

  private:
    // Whether the virtual clock has reached time.
    bool Due(uint32_t time) const { return TicksBetween(now_, time) <= 0; }
    void Deliver(const InputEvent& ev);
    void TakeDueAnswers();
    void AnswerDialogEvent(Dialog& dialog, const InputEvent& ev);
    // Moves the virtual clock on to `time`, firing the timer on its grid.
    void RunClockTo(uint32_t time);
    void WatchIdle();

    uint32_t now_ = 0;
    HeadlessAudio audio_{now_};
    FfmpegMoviePlayer movies_{[this]() -> AudioDevice& { return audio_; }, kMovieSoundBuffer,
                              [this] { return now_; }};
    uint32_t lastTimer_ = 0;
    std::optional<uint32_t> until_;
    bool closed_ = false;
    Surface paintBox_;
    Surface movieScreen_;
    ScreenPresenter* presenter_ = nullptr;
    Point windowPosition_{};
    Extent windowSize_{kScreenWidth, kToolbarHeight + kScreenHeight};
    Point cursor_{};
    uint32_t shift_ = 0;
    ToolbarModel toolbar_;
    std::deque<InputEvent> pending_;
    std::deque<MessageBoxResult> answers_;
    std::vector<ShownBox> boxes_;
    std::function<bool(const std::string&)> stateWriter_;
    std::function<bool()> movedOn_;
    uint32_t idleLimit_ = 0;
    uint32_t idleSince_ = 0;
    bool endedIdle_ = false;
    int writeFailures_ = 0;
    int refreshCount_ = 0;
    std::function<void()> refreshObserver_;
    std::vector<Point> popupMenus_;
    std::vector<std::string> dialogs_;
    std::vector<ShownContextMenu> contextMenus_;
    DisplayMode displayMode_ = DisplayMode::Window;
    bool wholeScaling_ = false;
    bool fullScreenFails_ = false;
    std::vector<std::string> clipboard_;
};

}  // namespace tavrin
