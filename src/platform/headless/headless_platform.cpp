/*
 * Runs the engine against a virtual clock and a scripted event queue instead of a window. pending_
 * holds the script's events; DispatchOneEvent fires timer ticks on a fixed grid and delivers each
 * event once the clock reaches its time, while Sleep and SleepUntilInput move the clock between
 * pumps. RunDialog and ContextMenu take over the queue while modal UI is up and advance the clock
 * with RunClockTo, so the timer keeps ticking. Deliver turns each event into the EngineEvents
 * calls a window would make, keeping held keys and buttons in shift_.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>

#include "core/resources/png_io.h"
#include "core/text/sjis.h"
#include "platform/headless/dialog_answer.h"
#include "platform/input_keys.h"

namespace tavrin {
namespace {

// Only Shift and Control have a modifier bit; every other key maps to 0, so pressing it leaves
// shift_ unchanged.
uint32_t KeyFlag(Key key) {
    if (key == Key::Shift) return kShiftKey;
    if (key == Key::Control) return kControlKey;
    return 0;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() : paintBox_(kScreenWidth, kScreenHeight) {}

const Surface& HeadlessPlatform::ShownScreen() {
    const Surface& shown = Shown();
    if (shown.Width() == kScreenWidth && shown.Height() == kScreenHeight) return shown;
    movieScreen_.Resize(kScreenWidth, kScreenHeight);
    movieScreen_.Fill(0, 0, 0);
    // A full-size surface is returned as it is; otherwise only the overlap is copied at 3 bytes a
    // pixel, so a smaller panel leaves black to its right and below and a larger one is cut off.
    const int rows = std::min(shown.Height(), kScreenHeight);
    const size_t bytes = static_cast<size_t>(std::clamp(shown.Width(), 0, kScreenWidth)) * 3;
    for (int y = 0; y < rows; ++y) std::copy_n(shown.Row(y), bytes, movieScreen_.Row(y));
    return movieScreen_;
}

void HeadlessPlatform::SetInput(std::vector<InputEvent> events) {
    pending_.assign(events.begin(), events.end());
}

void HeadlessPlatform::WatchIdle() {
    if (!movedOn_ || until_ || !pending_.empty()) return;
    // Idle watching applies only with a movedOn callback, no until time and an empty queue. A yes
    // restarts the idle period; only limit ms of unbroken no answers set endedIdle_, which makes
    // Closed true.
    if (movedOn_()) {
        idleSince_ = now_;
    } else if (TicksBetween(idleSince_, now_) >= static_cast<int32_t>(idleLimit_)) {
        endedIdle_ = true;
    }
}

bool HeadlessPlatform::DispatchOneEvent() {
    WatchIdle();
    if (Closed()) return false;
    if (movies_.Update() && presenter_) {
        DirtyRegion whole(kScreenWidth, kScreenHeight);
        whole.AddAll();
        presenter_->Present(ShownScreen(), whole);
    }
    // Ticks stop once until is reached. lastTimer_ moves by one period, not to now_, so missed
    // ticks fire one per call on their grid: were the period 50, with lastTimer_ 0 and now_ 130,
    // two calls fire the ticks for 50 and 100 before any input is taken.
    const bool pastUntil = until_ && Due(*until_);
    if (!pastUntil && TicksBetween(lastTimer_, now_) >= static_cast<int32_t>(kTimerPeriodMs)) {
        lastTimer_ += kTimerPeriodMs;
        if (events_) events_->Timer();
        return true;
    }
    if (!pending_.empty() && Due(pending_.front().time)) {
        const InputEvent ev = pending_.front();
        pending_.pop_front();
        idleSince_ = now_;
        Deliver(ev);
        return true;
    }
    return false;
}

void HeadlessPlatform::SleepUntilInput(uint32_t ms) {
    // The events are in time order; one already due but not yet delivered (the run has ended)
    // does not hold the clock.
    for (const InputEvent& ev : pending_) {
        // Stops at the first future event and sleeps no further than it: at now_ 100 with events
        // at 90 and 150, a sleep of 200 ends at 150.
        const int32_t until = TicksBetween(now_, ev.time);
        if (until <= 0) continue;
        ms = std::min(ms, static_cast<uint32_t>(until));
        break;
    }
    now_ += ms;
}

void HeadlessPlatform::PumpMessages() {
    while (DispatchOneEvent()) {
    }
}

void HeadlessPlatform::TakeDueAnswers() {
    // Takes only the run of due answers at the front; an answer queued behind another event waits
    // until that event is delivered.
    while (!pending_.empty() && Due(pending_.front().time) &&
           pending_.front().kind == InputEvent::Kind::Answer) {
        answers_.push_back(pending_.front().answer);
        pending_.pop_front();
    }
}

MessageBoxResult HeadlessPlatform::MessageBox(std::string_view textSjis,
                                              std::string_view captionSjis, MessageBoxKind kind,
                                              MessageBoxIcon /*icon*/) {
    TakeDueAnswers();
    // A box with only OK needs no answer and leaves the scripted ones for boxes that ask.
    MessageBoxResult answer = MessageBoxResult::Ok;
    if (kind == MessageBoxKind::OkCancel && !answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    std::fprintf(stderr, "tavrin: message box \"%s\" (%s): %s\n", Cp932ToUtf8(textSjis).c_str(),
                 Cp932ToUtf8(captionSjis).c_str(),
                 answer == MessageBoxResult::Ok ? "OK" : "Cancel");
    boxes_.push_back({std::string(textSjis), std::string(captionSjis), answer});
    return answer;
}

void HeadlessPlatform::RunClockTo(uint32_t time) {
    while (!Due(time) && !Closed()) {
        const uint32_t nextTick = lastTimer_ + kTimerPeriodMs;
        // If the next grid tick lies beyond the target, the clock jumps straight there; a tick
        // exactly at the target still fires first. Were the period 50 with lastTimer_ 100 and now_
        // 120, running to 260 fires ticks at 150, 200 and 250, then sets now_ to 260.
        if (TicksBetween(now_, nextTick) > TicksBetween(now_, time)) {
            now_ = time;
            break;
        }
        // A tick already due fires at once.
        if (!Due(nextTick)) now_ = nextTick;
        lastTimer_ = nextTick;
        if (events_) events_->Timer();
    }
}

void HeadlessPlatform::AnswerDialogEvent(Dialog& dialog, const InputEvent& ev) {
    using K = InputEvent::Kind;
    switch (ev.kind) {
        case K::Dialog:
            // An event for another dialog is reported and dropped, not kept; a non-empty text from
            // AnswerDialog is likewise only reported.
            if (ev.name != dialog.name) {
                std::fprintf(stderr, "tavrin: input line %d: dialog \"%s\" is open, not \"%s\"\n",
                             ev.line, dialog.name.c_str(), ev.name.c_str());
            } else if (std::string why = AnswerDialog(dialog, ev.fields); !why.empty()) {
                std::fprintf(stderr, "tavrin: input line %d: %s\n", ev.line, why.c_str());
            }
            break;
        case K::Key:
        case K::KeyDown:
            if (ev.key == Key::Return) dialog.PressDefault();
            if (ev.key == Key::Escape) dialog.Cancel();
            break;
        case K::KeyUp:
            break;
        case K::Screenshot:
        case K::State:
        case K::Answer:
        case K::Focus:
            Deliver(ev);
            break;
        case K::Close:
            // Closing the window cancels the dialog first, then asks the game as usual.
            dialog.Cancel();
            dialog.open = false;
            // Putting the close back at the front ends the loop on dialog.open and lets the next
            // DispatchOneEvent hand it to the game's CloseQuery.
            pending_.push_front(ev);
            break;
        // Mouse, wheel, toolbar and menu events are consumed here and never reach the game.
        default:
            std::fprintf(stderr, "tavrin: input line %d: ignored while dialog \"%s\" is open\n",
                         ev.line, dialog.name.c_str());
            break;
    }
}

void HeadlessPlatform::RunDialog(Dialog& dialog) {
    dialogs_.push_back(dialog.name);
    while (dialog.open && !Closed()) {
        if (pending_.empty()) {
            std::fprintf(stderr, "tavrin: dialog \"%s\" has no answer in the input; closed\n",
                         dialog.name.c_str());
            dialog.Cancel();
            dialog.open = false;
            break;
        }
        if (!Due(pending_.front().time)) {
            RunClockTo(pending_.front().time);
            continue;
        }
        const InputEvent ev = pending_.front();
        pending_.pop_front();
        AnswerDialogEvent(dialog, ev);
    }
}

int HeadlessPlatform::ContextMenu(Point at, const std::vector<std::string>& itemsSjis) {
    using K = InputEvent::Kind;
    contextMenus_.push_back({at, itemsSjis, -1});
    int picked = -1;
    while (!Closed() && !pending_.empty()) {
        if (!Due(pending_.front().time)) {
            RunClockTo(pending_.front().time);
            continue;
        }
        const InputEvent ev = pending_.front();
        if (ev.kind == K::Screenshot || ev.kind == K::State || ev.kind == K::Answer) {
            pending_.pop_front();
            Deliver(ev);
            continue;
        }
        if (ev.kind != K::Menu) break;  // closes the menu; the game gets the event next
        pending_.pop_front();
        // Captions are compared as UTF-8 with the script's name; with duplicate captions the last
        // match wins, since the loop does not stop early.
        for (size_t i = 0; i < itemsSjis.size(); ++i) {
            if (Cp932ToUtf8(itemsSjis[i]) == ev.name) picked = static_cast<int>(i);
        }
        if (picked < 0) {
            std::fprintf(stderr, "tavrin: input line %d: the menu has no item \"%s\"\n", ev.line,
                         ev.name.c_str());
        }
        break;
    }
    contextMenus_.back().picked = picked;
    return picked;
}

void HeadlessPlatform::Deliver(const InputEvent& ev) {
    using K = InputEvent::Kind;
    EngineEvents* sink = events_;
    auto pointerAt = [&](int x, int y) {
        cursor_ = {x, y};
        if (sink) sink->MouseMove(x, y, shift_);
    };
    switch (ev.kind) {
        // A click is a press and a release at one point: the button's bit is in shift_ for
        // MouseDown and cleared for MouseUp.
        case K::Click:
            pointerAt(ev.x, ev.y);
            shift_ |= ButtonFlag(ev.button);
            if (sink) sink->MouseDown(ev.button, ev.x, ev.y, shift_);
            shift_ &= ~ButtonFlag(ev.button);
            if (sink) sink->MouseUp(ev.button, ev.x, ev.y, shift_);
            break;
        case K::Down:
            pointerAt(ev.x, ev.y);
            shift_ |= ButtonFlag(ev.button);
            if (sink) sink->MouseDown(ev.button, ev.x, ev.y, shift_);
            break;
        case K::Up:
            pointerAt(ev.x, ev.y);
            shift_ &= ~ButtonFlag(ev.button);
            if (sink) sink->MouseUp(ev.button, ev.x, ev.y, shift_);
            break;
        case K::Move:
            pointerAt(ev.x, ev.y);
            break;
        case K::Wheel:
            if (sink) sink->MouseWheel(ev.delta, shift_);
            break;
        case K::Key:
        case K::KeyDown:
            // Key sends KeyDown, then KeyPress when the key has a character, then falls through to
            // KeyUp; KeyDown stops before the release, so Shift or Control stays held in shift_
            // until a keyup.
            shift_ |= KeyFlag(ev.key);
            if (sink) sink->KeyDown(ev.key, shift_);
            if (sink && KeyPressChar(ev.key) != 0) sink->KeyPress(KeyPressChar(ev.key));
            if (ev.kind == K::KeyDown) break;
            [[fallthrough]];
        case K::KeyUp:
            shift_ &= ~KeyFlag(ev.key);
            if (sink) sink->KeyUp(ev.key, shift_);
            break;
        case K::Toolbar:
            if (sink) sink->ToolbarCommand(ev.name);
            break;
        case K::ToolbarTrack:
            if (sink) sink->ToolbarTrack(ev.name, ev.position);
            break;
        case K::Answer:
            answers_.push_back(ev.answer);
            break;
        case K::Dialog:
            std::fprintf(stderr, "tavrin: input line %d: no dialog \"%s\" is open\n", ev.line,
                         ev.name.c_str());
            break;
        case K::Menu:
            std::fprintf(stderr, "tavrin: input line %d: no menu is open for \"%s\"\n", ev.line,
                         ev.name.c_str());
            break;
        case K::Screenshot:
            // With a presenter the picture is what the window presented; otherwise it is the raw
            // shown surface, so a movie panel keeps its own size.
            if (!(presenter_ ? WritePngFile(presenter_->PresentedScreen(), ev.name)
                             : WritePngFile(Shown(), ev.name))) {
                std::fprintf(stderr, "tavrin: input line %d: the screenshot was not written\n",
                             ev.line);
                ++writeFailures_;
            }
            break;
        case K::State:
            // With no state writer the event is dropped and not counted as a failure.
            if (stateWriter_ && !stateWriter_(ev.name)) {
                std::fprintf(stderr, "tavrin: input line %d: the state dump was not written\n",
                             ev.line);
                ++writeFailures_;
            }
            break;
        case K::Close:
            if (!sink || sink->CloseQuery()) closed_ = true;
            break;
        case K::Focus:
            if (sink) sink->FocusChanged(ev.position != 0);
            break;
    }
}

}  // namespace tavrin
