/*
 * Builds what the screen shows from the picture layers in e.surfaces and from script variables,
 * and implements the picture commands that change them. The scene holds a background, up to three
 * masked characters or one full character, and a scene filter, with text or the message window on
 * top. UpdateScreen is the central path: it keeps the old frame in PrevFrameSurface, rebuilds
 * SceneSurface, builds FrameSurface by ComposeFrame, then runs a transition. Picture names are
 * kept in PictureNameSlots so RestorePictures can reload them. Some commands draw straight onto
 * the paint box.
 */
#include "graphics/screen.h"
#include "core/script/arguments.h"
#include "core/script/system_vars.h"

#include <algorithm>

#include "core/resources/picture_loader.h"
#include "core/script/expression.h"
#include "core/text/sjis.h"
#include "extras/viewer.h"
#include "graphics/transitions.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "shell/pacing.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// Returns a reference into the system variables, so callers can both read and assign them.
int32_t& S(TForm1& e, int i) {
    return e.vars.S[static_cast<size_t>(i)];
}

// The numbers of the picture commands (transition numbers, positions, periods) saturate far
// beyond any screen or any wait a script means.
constexpr int32_t kTransitionNumberLimit = 1000000;
constexpr int32_t kPictureNumberLimit = 100000000;

// Mirrors a picture left to right in place.
void MirrorPicture(Surface& s) {
    for (int y = 0; y < s.Height(); ++y) {
        uint8_t* row = s.Row(y);
        for (int x = 0; x < s.Width() / 2; ++x)
            for (int c = 0; c < 3; ++c) std::swap(row[3 * x + c], row[3 * (s.Width() - 1 - x) + c]);
    }
}

// The centre is a script variable and may hold any 32-bit value: the left edge is found in 64
// bits and saturated, and the drawing clips what lies off the scene.
void DrawCharacter(Surface& scene, const Surface& image, const Surface& mask, int32_t centre) {
    // Example: centre 400 and a 300-wide image put the left edge at 250.
    const int64_t left = int64_t{centre} - image.Width() / 2;
    DrawMasked(scene, image, 0, static_cast<int>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
               mask);
}

}  // namespace

// Scales one hex digit to a colour byte by 16, so 'F' gives 240 and '8' gives 128. 'g' or 'G'
// gives 255 and any other character gives 0.
int ColourDigit(char c) {
    if (c >= '0' && c <= '9') return (c - '0') * 16;
    if (c >= 'a' && c <= 'f') return (c - 'a' + 10) * 16;
    if (c >= 'A' && c <= 'F') return (c - 'A' + 10) * 16;
    if (c == 'g' || c == 'G') return 255;
    return 0;
}

// The name runs to the first space, comma or ']', and at most kPictureNameMax characters. The rest
// of that span, up to ']', is scanned. A digit run becomes the transition, clamped to
// 0..kTransitionNumberLimit. An L, R or C in either case sets the position, and later ones
// override earlier ones. Example: "BC01 r,5" gives name BC01, position 'R' and transition 5.
GraArguments ParseGraArguments(std::string_view argument) {
    GraArguments a;
    size_t i = 0;
    while (i < argument.size() && i < kPictureNameMax && argument[i] != ' ' && argument[i] != ',' &&
           argument[i] != ']')
        ++i;
    a.name = std::string(argument.substr(0, i));
    const size_t end = std::min<size_t>(argument.size(), kPictureNameMax);
    while (i < end) {
        const char c = argument[i];
        if (c == ']') break;
        if (c >= '0' && c <= '9') {
            const DecimalRead read =
                ReadDecimalClampedAt(argument.substr(0, end), i, 0, kTransitionNumberLimit);
            a.transition = read.value;
            i += read.length;
            continue;
        }
        // Clearing bit 0x20 folds lower case to upper, so 'l' selects L as well.
        const char up = static_cast<char>(c & ~0x20);
        if (up == 'L' || up == 'R' || up == 'C') a.position = up;
        ++i;
    }
    return a;
}

std::string SlotName(std::string_view name) {
    // Cut on a character boundary, so a double-byte character is never split.
    size_t n = 0;
    while (n < name.size()) {
        const size_t len = IsSjisLeadByte(static_cast<uint8_t>(name[n])) ? 2 : 1;
        // Stops before any character that would take the name past kPictureNameSize - 1 bytes.
        if (n + len > kPictureNameSize - 1) break;
        n += len;
    }
    // A lead byte at the very end counts as two bytes and can push n one past the name. The min
    // keeps the cut inside the name.
    return std::string(name.substr(0, std::min(n, name.size())));
}

bool LoadPicture(TForm1& e, std::string_view name, Surface& target) {
    return LoadPictureFrom(e.archives, name, target);
}

// The scene is always screen-sized afterwards. A background of exactly that size is copied whole.
// Any other background is drawn at the top left over black and clipped, so a smaller one leaves
// black at the right and bottom.
void PlaceBackground(const Surface& background, Surface& scene) {
    if (scene.Width() != kScreenWidth || scene.Height() != kScreenHeight) {
        scene.Resize(kScreenWidth, kScreenHeight);
    }
    if (background.Width() == kScreenWidth && background.Height() == kScreenHeight) {
        CopySurface(background, scene);
        return;
    }
    scene.Fill(0, 0, 0);
    CopyRect(background, 0, 0, background.Width(), background.Height(), scene, 0, 0);
}

void ComposeScene(TForm1& e) {
    Surfaces& s = e.surfaces;
    PlaceBackground(s.BgSurface, s.SceneSurface);
    // layers is a bit set of kLayerLeft, kLayerRight and kLayerCentre, or kLayerFull alone. 0
    // shows only the background.
    const int layers = S(e, sv::kCharacterLayers);
    if (layers == 0) return;
    if (layers == kLayerFull) {
        // The full character is centred on the 800-wide screen and drawn from the top. Example: a
        // 600-wide picture starts at x 100.
        DrawFullMasked(s.SceneSurface, s.CharCenter, (800 - s.CharCenter.Width()) / 2,
                       s.CharCenterMask);
        return;
    }
    auto left = [&] {
        if (layers & kLayerLeft)
            DrawCharacter(s.SceneSurface, s.CharLeft, s.CharLeftMask, S(e, sv::kLeftCentre));
    };
    auto right = [&] {
        if (layers & kLayerRight)
            DrawCharacter(s.SceneSurface, s.CharRight, s.CharRightMask, S(e, sv::kRightCentre));
    };
    // Order 0 draws left first, so the right character overlaps it; any other value reverses this.
    // The centre character comes last, on top of both, centred at x 400.
    if (S(e, sv::kCharacterOrder) == 0) {
        left();
        right();
    } else {
        right();
        left();
    }
    if (layers & kLayerCentre) DrawCharacter(s.SceneSurface, s.CharCenter, s.CharCenterMask, 400);
}

void SceneFilter(TForm1& e) {
    Surface& scene = e.surfaces.SceneSurface;
    // Works on the composed scene in place. Unknown filter numbers leave the scene as it is.
    switch (S(e, sv::kSceneFilter)) {
        case 1:
            // The darkness scales by level / 16, so 16 keeps the scene and 8 halves it.
            FilterDarken(scene, S(e, sv::kSceneFilterDarkness));
            break;
        case 2:
            FilterSepia(scene);
            break;
        case 3:
            FilterGrey(scene);
            break;
        case 4:
            FilterTurn(scene);
            break;
        default:
            break;
    }
}

void ComposeFrame(TForm1& e) {
    Surfaces& s = e.surfaces;
    if (S(e, sv::kFullScreenText) == 0) {
        CopySurface(s.SceneSurface, s.FrameSurface);
    } else {
        // The setting, clamped to 0..16, becomes a weight out of 256: 16 gives 256 and keeps the
        // scene, 8 gives 128 and halves it.
        const int level = std::clamp(S(e, sv::kFullScreenDarken), 0, 16) * 16;
        // Mode 0 clears the text page before darkening. Mode 1 darkens and then redraws the page
        // over the result. Other values leave FrameSurface as it was.
        if (S(e, sv::kFullScreenRedraw) == 0) {
            ClearTextPageForFrame(e);
            Darken(s.SceneSurface, s.FrameSurface, level);
        } else if (S(e, sv::kFullScreenRedraw) == 1) {
            Darken(s.SceneSurface, s.FrameSurface, level);
            RedrawPageOntoFrame(e);
        }
    }
    // In every case the message window is composed last, over the frame.
    ComposeWindowOntoFrame(e);
}

void UpdateScreen(TForm1& e, int transition) {
    Surfaces& s = e.surfaces;
    // ModalBusy stays held until UpdateScreen returns.
    HeldFlag::Scope busy(e.modes.ModalBusy);
    // PrevFrameSurface must be taken before ComposeScene overwrites the scene. When a character
    // closes the window, the old scene goes to both PrevFrameSurface and the paint box, the window
    // is marked closed and the flag drops to 1. With a stale window the scene, not the frame, is
    // the old picture.
    if (S(e, sv::kCharacterClosesWindow) == 2) {
        CopySurface(s.SceneSurface, s.PrevFrameSurface);
        CopySurface(s.SceneSurface, e.platform.PaintBox());
        e.modes.MessageWindowState = kWindowClosed;
        S(e, sv::kCharacterClosesWindow) = 1;
    } else if (e.modes.MessageWindowState == kWindowOpenStale) {
        CopySurface(s.SceneSurface, s.PrevFrameSurface);
    } else {
        CopySurface(s.FrameSurface, s.PrevFrameSurface);
    }
    ComposeScene(e);
    SceneFilter(e);
    ComposeFrame(e);
    RunTransition(e, transition);
    // A stale open window is put back onto the frame after the transition.
    if (e.modes.MessageWindowState == kWindowOpenStale) RestoreWindowOntoFrame(e);
}

void PaintScreen(TForm1& e) {
    const Surfaces& s = e.surfaces;
    // A voiced line that drama mode keeps out of sight is in the frame already.
    const bool sceneOnly = e.modes.ScreenMode == kScreenWindowHidden ||
                           e.modes.MessageWindowState == kWindowOpenStale ||
                           (e.frame.HiddenText != kTextShown && S(e, sv::kFullScreenText) == 0);
    CopySurface(sceneOnly ? s.SceneSurface : s.FrameSurface, e.platform.PaintBox());
    e.platform.Refresh();
}

namespace {

void FillSolid(Surface& bg, std::string_view name) {
    // Characters 1 to 3 of the name give the three fill bytes through ColourDigit, and missing
    // ones read as 0. Example: "S8F0" fills with 128, 240 and 0. The surface is resized to 800 by
    // 600 first.
    auto digit = [&](size_t i) { return ColourDigit(i < name.size() ? name[i] : '\0'); };
    bg.Resize(800, 600);
    bg.Fill(static_cast<uint8_t>(digit(1)), static_cast<uint8_t>(digit(2)),
            static_cast<uint8_t>(digit(3)));
}

bool IsSolidName(std::string_view name) {
    return !name.empty() && (name[0] == 'S' || name[0] == 's');
}

// A character picture and its mask ("M" in place of the first letter); the mask is loaded only
// when the picture was found.
bool LoadCharacter(TForm1& e, std::string_view name, Surface& image, Surface& mask) {
    if (!LoadPicture(e, name, image)) return false;
    std::string maskName(name);
    // name must not be empty. Its first byte is replaced, so "B001" loads "M001" as the mask.
    maskName[0] = 'M';
    if (!LoadPicture(e, maskName, mask)) {
        // Without its mask a character would be drawn through a stale one of another size;
        // an opaque mask shows it plainly instead.
        mask.Resize(image.Width(), image.Height());
        mask.Fill(255, 255, 255);
    }
    return true;
}

}  // namespace

// Rebuilds the background and character surfaces from PictureNameSlots and the layer variable. It
// draws nothing to the screen.
void RestorePictures(TForm1& e) {
    Surfaces& s = e.surfaces;
    const std::string& bg = s.PictureNameSlots[kSlotBackground];
    if (!bg.empty()) {
        if (IsSolidName(bg)) {
            FillSolid(s.BgSurface, bg);
        } else {
            LoadPicture(e, bg, s.BgSurface);
            SceneFilter(e);
        }
    }
    InvalidateWindowCache(e);
    const int m = S(e, sv::kCharacterLayers);
    // With no layers the left and right names are dropped. The centre name stays.
    if (m == 0) {
        s.PictureNameSlots[kSlotLeft].clear();
        s.PictureNameSlots[kSlotRight].clear();
    } else if (m == kLayerFull) {
        if (!s.PictureNameSlots[kSlotLeft].empty())
            LoadCharacter(e, s.PictureNameSlots[kSlotLeft], s.CharCenter, s.CharCenterMask);
    } else {
        if ((m & kLayerLeft) && !s.PictureNameSlots[kSlotLeft].empty())
            LoadCharacter(e, s.PictureNameSlots[kSlotLeft], s.CharLeft, s.CharLeftMask);
        if ((m & kLayerRight) && !s.PictureNameSlots[kSlotRight].empty())
            LoadCharacter(e, s.PictureNameSlots[kSlotRight], s.CharRight, s.CharRightMask);
        if ((m & kLayerCentre) && !s.PictureNameSlots[kSlotCentre].empty())
            LoadCharacter(e, s.PictureNameSlots[kSlotCentre], s.CharCenter, s.CharCenterMask);
    }
    // The mirror flag flips CharCenter and its mask, whatever layer mode is set.
    if (S(e, sv::kMirrorFullCharacter) == 1) {
        MirrorPicture(s.CharCenter);
        MirrorPicture(s.CharCenterMask);
    }
}

namespace {

// The first letter of the upper-cased name picks the kind. A is a background picture, S with at
// least four characters is a solid colour, and B is a character. Other names only invalidate the
// window cache. The slot keeps the name as cut by SlotName, while loading uses the full name. With
// update false the picture is loaded and recorded without a redraw.
void PictureCommand(TForm1& e, std::string_view argument, bool update) {
    Surfaces& s = e.surfaces;
    const GraArguments a = ParseGraArguments(argument);
    InvalidateWindowCache(e);
    if (a.name.empty()) return;
    const std::string upper = SjisUpper(a.name);
    const std::string slot = SlotName(a.name);
    const char kind = upper[0];
    if (kind == 'A') {
        // The name is recorded and the CG marked seen even in fast skip, where the picture itself
        // is not loaded.
        MarkCgSeen(e, upper);
        s.PictureNameSlots[kSlotBackground] = slot;
        if (e.modes.SkipState == kSkipFast) return;
        if (LoadPicture(e, a.name, s.BgSurface) && update) {
            // A new background removes all characters, but only when it loaded and update is set.
            S(e, sv::kCharacterLayers) = 0;
            UpdateScreen(e, a.transition);
        }
        return;
    }
    if (kind == 'S' && a.name.size() >= 4) {
        s.PictureNameSlots[kSlotBackground] = slot;
        FillSolid(s.BgSurface, a.name);
        // A solid background clears the characters whether or not the screen is updated.
        S(e, sv::kCharacterLayers) = 0;
        if (update) UpdateScreen(e, a.transition);
        return;
    }
    if (kind != 'B') return;
    int& layers = S(e, sv::kCharacterLayers);
    switch (a.position) {
        // With no position letter, a full character is loaded into CharCenter, named in the left
        // slot, and mirrored when the flag is 1. layers becomes kLayerFull only if it loaded.
        case 0:
            s.PictureNameSlots[kSlotLeft] = slot;
            if (LoadCharacter(e, a.name, s.CharCenter, s.CharCenterMask)) {
                if (S(e, sv::kMirrorFullCharacter) == 1) {
                    MirrorPicture(s.CharCenter);
                    MirrorPicture(s.CharCenterMask);
                }
                layers = kLayerFull;
            }
            break;
        case 'L':
            // A positioned character first drops the full bit. If the load fails, the name is
            // still recorded but its layer bit stays as it was.
            layers &= ~kLayerFull;
            s.PictureNameSlots[kSlotLeft] = slot;
            if (LoadCharacter(e, a.name, s.CharLeft, s.CharLeftMask)) layers |= kLayerLeft;
            break;
        case 'R':
            layers &= ~kLayerFull;
            s.PictureNameSlots[kSlotRight] = slot;
            if (LoadCharacter(e, a.name, s.CharRight, s.CharRightMask)) layers |= kLayerRight;
            break;
        // Any other position, 'C' included, fills the centre layer.
        default:
            layers &= ~kLayerFull;
            s.PictureNameSlots[kSlotCentre] = slot;
            if (LoadCharacter(e, a.name, s.CharCenter, s.CharCenterMask)) layers |= kLayerCentre;
            break;
    }
    if (!update) return;
    // A nonzero closing flag becomes 2, which UpdateScreen takes as closing the message window.
    if (S(e, sv::kCharacterClosesWindow) != 0) S(e, sv::kCharacterClosesWindow) = 2;
    UpdateScreen(e, a.transition);
}

int SignedNumber(std::string_view text) {
    return ReadDecimalClamped(text, -kPictureNumberLimit, kPictureNumberLimit);
}

}  // namespace

void GraCommand(TForm1& e, std::string_view argument) {
    PictureCommand(e, argument, true);
}
// Same parsing and loading as gra, but never redraws.
CommandResult CommandGrb(TForm1& e, const CommandCall& call) {
    PictureCommand(e, call.argument, false);
    return CommandResult::Continue;
}

// The last non-blank character, case folded, picks L, C or R to remove. Any other character, or
// any removal while a full character is shown, clears all layers and the left and right names.
// Removing a single layer keeps its name. The number read from the trimmed argument, clamped to
// 0..kTransitionNumberLimit, is the transition.
void ClrbCommand(TForm1& e, std::string_view argument) {
    Surfaces& s = e.surfaces;
    InvalidateWindowCache(e);
    int& layers = S(e, sv::kCharacterLayers);
    auto clearAll = [&] {
        layers = 0;
        s.PictureNameSlots[kSlotLeft].clear();
        s.PictureNameSlots[kSlotRight].clear();
    };
    const std::string_view arg = TrimBlanks(argument);
    const char last = arg.empty() ? '\0' : static_cast<char>(arg.back() & ~0x20);
    if (layers == kLayerFull) {
        clearAll();
    } else if (last == 'C') {
        layers &= ~kLayerCentre;
    } else if (last == 'L') {
        layers &= ~kLayerLeft;
    } else if (last == 'R') {
        layers &= ~kLayerRight;
    } else {
        clearAll();
    }
    UpdateScreen(e, ReadDecimalClamped(arg, 0, kTransitionNumberLimit));
}

// Rebuilds only the frame from the current scene, without ComposeScene or a transition, and shows
// it at once.
CommandResult CommandUpdate(TForm1& e, const CommandCall&) {
    ComposeFrame(e);
    CopySurface(e.surfaces.FrameSurface, e.platform.PaintBox());
    e.platform.Refresh();
    return CommandResult::Continue;
}

// What is on screen becomes both scene and frame, with the character layers cleared.
CommandResult CommandFix(TForm1& e, const CommandCall&) {
    Surfaces& s = e.surfaces;
    CopySurface(e.platform.PaintBox(), s.SceneSurface);
    S(e, sv::kCharacterLayers) = 0;
    CopySurface(s.SceneSurface, s.FrameSurface);
    return CommandResult::Continue;
}

// A non-blank first field loads the parts sheet. The second-sheet flag is reset, then set whenever
// a second field exists, even when that field is blank or its picture fails to load.
CommandResult CommandPartsload(TForm1& e, const CommandCall& call) {
    const std::string_view argument = call.argument;
    const auto fields = SplitCommas(argument);
    const std::string first(TrimBlanks(fields[0]));
    if (!first.empty()) LoadPicture(e, first, e.surfaces.PartsSheet);
    S(e, sv::kSecondPartsSheet) = 0;
    if (fields.size() > 1) {
        const std::string second(TrimBlanks(fields[1]));
        // The second sheet shares the screen-sized scratch surface; one of another size would
        // no longer serve the transitions, so it is only taken when it is the screen's size.
        Surface sheet;
        if (!second.empty() && LoadPicture(e, second, sheet)) {
            if (sheet.Width() == 800 && sheet.Height() == 600)
                e.surfaces.WorkSurface = std::move(sheet);
            else
                CopyRect(sheet, 0, 0, 800, 600, e.surfaces.WorkSurface, 0, 0);
        }
        S(e, sv::kSecondPartsSheet) = 1;
    }
    return CommandResult::Continue;
}

CommandResult CommandPtset(TForm1& e, const CommandCall& call) {
    const std::string_view argument = call.argument;
    std::string text(argument);
    // Tabs become spaces and the text is upper-cased before up to six fields are evaluated as
    // expressions. Missing fields stay 0.
    for (char& c : text) c = c == '\t' ? ' ' : c;
    text = SjisUpper(text);
    const auto fields = SplitCommas(text);
    // v holds x0, y0, x1 and y1 of the sheet rectangle, then the destination x and y. The width is
    // x1 - x0. Example: 10, 20, 50, 60, 100, 0 copies a 40 by 40 block to (100, 0).
    int v[6] = {};
    for (size_t i = 0; i < 6 && i < fields.size(); ++i)
        v[i] = EvalExpression(fields[i], e.vars, e.rng);
    // The parts sheets' transparent colour: red 0, green 255, blue 255.
    CopyRectKeyed(e.surfaces.PartsSheet, v[0], v[1], v[2] - v[0], v[3] - v[1],
                  e.platform.PaintBox(), v[4], v[5], 255, 255, 0);
    // The keyed copy goes straight to the paint box, not to the scene, so PaintScreen's next copy
    // replaces it.
    e.platform.Refresh();
    return CommandResult::Continue;
}

CommandResult CommandDirect(TForm1& e, const CommandCall& call) {
    const std::string_view argument = call.argument;
    // The clock starts before loading, so the load time counts toward the wait.
    const uint32_t start = e.platform.TickCount();
    const auto fields = SplitCommas(argument);
    // The name is cut to 32 characters. Field 1 is the wait, with negative values meaning none.
    // Fields 2 and 3 are the position, 0 when missing.
    const std::string name(TrimBlanks(fields[0]).substr(0, 32));
    auto field = [&](size_t i) { return i < fields.size() ? SignedNumber(fields[i]) : 0; };
    const int wait = std::max(field(1), 0);
    Surfaces& s = e.surfaces;
    if (!name.empty() && LoadPicture(e, name, s.PartsSheet)) {
        CopyRect(s.PartsSheet, 0, 0, s.PartsSheet.Width(), s.PartsSheet.Height(),
                 e.platform.PaintBox(), field(2), field(3));
        e.platform.Refresh();
    }
    // Input during the wait only sets flags; the script resumes when the time is up.
    HeldFlag::Scope busy(e.modes.ModalBusy);
    // The wait runs even when no picture was drawn. It ends early when the window closes.
    WaitUntilTickOr(e.platform, start + static_cast<uint32_t>(wait),
                    [&] { return e.platform.Closed(); });
    return CommandResult::Continue;
}

// spare is how far the picture exceeds the screen on each axis, or 0 when it does not. The
// distance is the spare of the axis the direction moves on, so a picture no larger than the screen
// gives distance 0. Example: an 800 by 1000 picture with direction 0 has spareY 400 and distance
// 400. Other directions keep the default plan.
ScrollPlan PlanScroll(int direction, int width, int height) {
    ScrollPlan p;
    const int spareY = std::max(height - 600, 0);
    const int spareX = std::max(width - 800, 0);
    switch (direction) {
        case 0:
            p = {0, spareY, 0, -1, spareY};
            break;
        case 1:
            p = {0, 0, 1, 0, spareX};
            break;
        case 2:
            p = {0, 0, 0, 1, spareY};
            break;
        case 3:
            p = {spareX, 0, -1, 0, spareX};
            break;
        default:
            break;
    }
    return p;
}

CommandResult CommandScroll(TForm1& e, const CommandCall& call) {
    const std::string_view argument = call.argument;
    // The name ends at the first comma; each number is read after the next comma, or from the
    // same text again when a comma is missing.
    const size_t nameEnd = argument.find(',');
    const std::string name(TrimBlanks(argument.substr(0, nameEnd)));
    size_t at = nameEnd == std::string_view::npos ? argument.size() : nameEnd;
    int numbers[3] = {};
    for (int& n : numbers) {
        const size_t next = at < argument.size() ? argument.find(',', at) : std::string_view::npos;
        if (next != std::string_view::npos) at = next + 1;
        n = SignedNumber(argument.substr(std::min(at, argument.size())));
    }
    const int direction = numbers[0];
    // A period below 1 becomes 1.
    const int period = std::max(numbers[1], 1);
    const int transition = numbers[2];

    Surface picture;
    // Without a picture the command ends the step and leaves the screen untouched.
    if (name.empty() || !LoadPicture(e, name, picture)) return CommandResult::EndStep;
    Surfaces& s = e.surfaces;
    Modes& m = e.modes;
    const ScrollPlan plan = PlanScroll(direction, picture.Width(), picture.Height());
    // view draws the 800 by 600 window of the picture at the given offset along the plan. It draws
    // over black, so a smaller picture leaves borders.
    auto view = [&](int offset, Surface& target) {
        target.Fill(0, 0, 0);
        CopyRect(picture, plan.startX + plan.dx * offset, plan.startY + plan.dy * offset, 800, 600,
                 target, 0, 0);
    };
    m.ScreenMode = kScreenPictureScroll;
    // The tool bar stays off while the picture scrolls: a save or a menu in the middle of it
    // would find a half-drawn frame.
    HeldFlag::Scope lock(e.system.ToolbarLock);
    RefreshToolbar(e);
    // The current frame becomes the transition's old picture and the first view its new one.
    CopySurface(s.FrameSurface, s.PrevFrameSurface);
    view(0, s.FrameSurface);
    RunTransition(e, transition);
    HeldFlag::Scope busy(m.ModalBusy);
    m.EffectRunning = true;
    // Any earlier abort request is cleared, so only input during the scroll stops it.
    m.AbortRequest = kAbortNone;
    // One pixel per period on the clock: a late frame moves on by the periods that passed.
    e.clock.Reset();
    int offset = 0;
    while (plan.distance > 0 && m.AbortRequest == kAbortNone && !e.platform.Closed()) {
        view(offset, e.platform.PaintBox());
        e.platform.Refresh();
        // The view at the full distance is shown before the loop ends. The min keeps a late frame
        // from passing the distance.
        if (offset >= plan.distance) break;
        offset = std::min(plan.distance, offset + e.clock.WaitPeriod(period));
    }
    // Whether the loop finished or was stopped, the frame and the screen end on the last view.
    view(plan.distance, s.FrameSurface);
    CopySurface(s.FrameSurface, e.platform.PaintBox());
    e.platform.Refresh();
    // Busy and the tool bar lock are released before RefreshToolbar, so it sees play mode and an
    // unlocked bar.
    busy.Release();
    m.EffectRunning = false;
    m.ScreenMode = kScreenPlay;
    lock.Release();
    RefreshToolbar(e);
    return CommandResult::EndStep;
}

// The commands of the picture layers.
CommandResult CommandGra(TForm1& e, const CommandCall& call) {
    GraCommand(e, call.argument);
    return CommandResult::Continue;
}
CommandResult CommandClrb(TForm1& e, const CommandCall& call) {
    ClrbCommand(e, call.argument);
    return CommandResult::Continue;
}
}  // namespace tavrin
