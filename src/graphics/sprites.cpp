/*
 * Carries out the "obj_" sprite sub-commands: MatchObjectCommand finds the keyword, ObjectCommand
 * dispatches on it, and each handler reads its comma-separated numbers through Fields. Compose
 * puts a slot's masked image over whatever lies under it into the slot's work bitmap. That bitmap
 * then goes to the screen, into FrameSurface for "fix", or into the back buffer for "b_set".
 * Drawing needs a slot filled by "load", and the back-buffer commands other than "b_end" do
 * nothing unless "b_make" made the buffer.
 */
#include "graphics/sprites.h"

#include <algorithm>
#include <string>

#include "core/graphics/pixel_ops.h"
#include "graphics/screen.h"
#include "core/script/expression.h"
#include "shell/engine.h"
#include "core/text/sjis.h"

namespace tavrin {

ObjectCommandText MatchObjectCommand(std::string_view text) {
    struct Keyword {
        std::string_view text;
        ObjectCommandKind kind;
        size_t skip;  // bytes between the keyword's end and its argument
    };
    static constexpr Keyword kKeywords[] = {
        {"load ", ObjectCommandKind::Load, 0},     {"del ", ObjectCommandKind::Del, 0},
        {"set ", ObjectCommandKind::Set, 0},       {"era ", ObjectCommandKind::Era, 0},
        {"b_make", ObjectCommandKind::BMake, 0},   {"b_end", ObjectCommandKind::BEnd, 0},
        {"b_reset", ObjectCommandKind::BReset, 0}, {"b_set ", ObjectCommandKind::BSet, 0},
        {"b_show", ObjectCommandKind::BShow, 0},   {"fix", ObjectCommandKind::Fix, 1},
    };
    for (const Keyword& k : kKeywords) {
        // Keywords are case-ignoring prefixes tried in table order; "fix" has no trailing space in
        // its text, so its skip of 1 steps over the byte that follows it.
        if (text.size() < k.text.size() || !SjisEqualNoCase(text.substr(0, k.text.size()), k.text))
            continue;
        // min keeps substr in range when the text ends right at the keyword.
        const size_t at = std::min(text.size(), k.text.size() + k.skip);
        return {k.kind, text.substr(at)};
    }
    return {};
}

namespace {

constexpr int kNoWait = 0;

// The comma-separated expressions of a sub-command: each one read after the next comma from
// where the last was read, the same text again when a comma is missing.
class Fields {
  public:
    Fields(TForm1& e, std::string_view text) : e_(e), text_(text) {}
    int32_t First() { return EvalExpression(text_, e_.vars, e_.rng); }
    int32_t Next() { return EvalExpression(AfterComma(), e_.vars, e_.rng); }
    // at_ moves only past a comma it finds, so after the last comma Next evaluates the same tail
    // again: in "3,10" the two Next calls for x and y both read "10".
    std::string_view AfterComma() {
        const size_t c = text_.find(',', at_);
        if (c != std::string_view::npos) at_ = c + 1;
        return text_.substr(std::min(at_, text_.size()));
    }

  private:
    TForm1& e_;
    std::string_view text_;
    size_t at_ = 0;
};

ObjectSlot* SlotAt(TForm1& e, int32_t n) {
    // Out-of-range numbers give null, which the callers check before touching a slot.
    if (n < 0 || n >= kObjectSlotCount) return nullptr;
    return &e.sprites.slots[static_cast<size_t>(n)];
}

// The sprite over whatever `under` holds at (x, y), in the slot's work bitmap.
void Compose(ObjectSlot& s, const Surface& under, int x, int y) {
    Surface& w = s.work;
    // The work bitmap first receives the background at (x, y); row r then blends image row r with
    // mask row half + r, so a 64x128 sheet has half = 64 and gives a 64x64 result.
    CopyRect(under, x, y, w.Width(), w.Height(), w, 0, 0);
    const int half = s.sheet.Height() / 2;
    for (int r = 0; r < w.Height(); ++r)
        MaskBlend(w.Row(r), s.sheet.Row(r), w.Width(), s.sheet.Row(half + r), w.Row(r));
}

void Load(TForm1& e, std::string_view argument) {
    Fields f(e, argument);
    ObjectSlot* s = SlotAt(e, f.First());
    if (!s) return;
    s->loaded = true;
    std::string_view name = f.AfterComma();
    // Trailing spaces, tabs and carriage returns are cut from the name.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
        name.remove_suffix(1);
    LoadPicture(e, name, s->sheet);
    s->work.Resize(s->sheet.Width(), s->sheet.Height() / 2);
}

void Del(TForm1& e, std::string_view argument) {
    Fields f(e, argument);
    ObjectSlot* s = SlotAt(e, f.First());
    if (!s || !s->loaded) return;
    s->sheet.Clear();
    s->work.Clear();
    s->loaded = false;
}

// "set", "fix" and "era": the sprite shown, stamped or taken away, then the wait measured from
// the command's start.
void ShowAt(TForm1& e, std::string_view argument, ObjectCommandKind kind) {
    // The clock starts before drawing, so drawing time counts towards the wait period.
    e.clock.Reset();
    Fields f(e, argument);
    ObjectSlot* s = SlotAt(e, f.First());
    const int x = f.Next();
    const int y = f.Next();
    const int32_t wait = f.Next();
    Surface& frame = e.surfaces.FrameSurface;
    Surface& screen = e.platform.PaintBox();
    if (s && s->loaded) {
        Surface& w = s->work;
        if (kind == ObjectCommandKind::Era) {
            // Erasing copies the frame's own pixels back over the sprite's rectangle on the
            // screen.
            CopyRect(frame, x, y, w.Width(), w.Height(), screen, x, y);
        } else {
            Compose(*s, frame, x, y);
            CopyRect(w, 0, 0, w.Width(), w.Height(), screen, x, y);
            // Only "fix" stamps the sprite into FrameSurface, so later erases and repaints keep
            // it.
            if (kind == ObjectCommandKind::Fix)
                CopyRect(w, 0, 0, w.Width(), w.Height(), frame, x, y);
        }
        e.platform.Refresh();
    }
    // A wait of 0 skips the pause; a missing slot still waits.
    if (wait != kNoWait) e.clock.WaitPeriod(wait);
}

void BackBufferSet(TForm1& e, std::string_view argument) {
    Sprites& sp = e.sprites;
    Fields f(e, argument);
    ObjectSlot* s = SlotAt(e, f.First());
    const int x = f.Next();
    const int y = f.Next();
    if (!sp.backBufferExists || !s || !s->loaded) return;
    Compose(*s, sp.ObjectBackBuffer, x, y);
    // The result is written back into the buffer, so several b_set calls stack up until b_show.
    CopyRect(s->work, 0, 0, s->work.Width(), s->work.Height(), sp.ObjectBackBuffer, x, y);
}

}  // namespace

void ObjectCommand(TForm1& e, std::string_view text) {
    const ObjectCommandText c = MatchObjectCommand(text);
    Sprites& sp = e.sprites;
    switch (c.kind) {
        case ObjectCommandKind::Load:
            return Load(e, c.argument);
        case ObjectCommandKind::Del:
            return Del(e, c.argument);
        case ObjectCommandKind::Set:
        case ObjectCommandKind::Era:
        case ObjectCommandKind::Fix:
            return ShowAt(e, c.argument, c.kind);
        case ObjectCommandKind::BMake:
            // A second "b_make" keeps the buffer and its contents; a new buffer starts black,
            // since Resize zero-fills.
            if (sp.backBufferExists) return;
            sp.ObjectBackBuffer.Resize(kScreenWidth, kScreenHeight);
            sp.backBufferExists = true;
            e.clock.Reset();
            return;
        case ObjectCommandKind::BEnd:
            sp.ObjectBackBuffer.Clear();
            sp.backBufferExists = false;
            return;
        case ObjectCommandKind::BReset:
            if (!sp.backBufferExists) return;
            e.clock.Reset();
            CopySurface(e.surfaces.FrameSurface, sp.ObjectBackBuffer);
            return;
        case ObjectCommandKind::BSet:
            return BackBufferSet(e, c.argument);
        case ObjectCommandKind::BShow:
            if (!sp.backBufferExists) return;
            CopySurface(sp.ObjectBackBuffer, e.platform.PaintBox());
            e.platform.Refresh();
            return;
        case ObjectCommandKind::None:
            return;
    }
}

CommandResult CommandObj(TForm1& e, const CommandCall& call) {
    ObjectCommand(e, call.argument);
    return CommandResult::Continue;
}

}  // namespace tavrin
