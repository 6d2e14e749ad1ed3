// The recollection screen's pictures, in the places the engine copies them from:
//   ss_kaiso  the screen: tabs, the scene list's paper, the play-list panel and the buttons
//   ss_btn    the slot buttons (holding scenes, current, under the pointer) and every button's
//             highlighted look
//   ss_tab    the page strips of the tabs that have pages, their selected boxes and the
//             selected look of each tab
#include <array>
#include <string>

#include "pictures.h"

namespace demo {
namespace {

constexpr Colour kNight = Hex(0x0B1030);
constexpr Colour kIndigo = Hex(0x2B2D5C);
constexpr Colour kPlum = Hex(0x3A2E5A);
constexpr Colour kLavender = Hex(0x8E7CC3);
constexpr Colour kViolet = Hex(0x4A3F7A);
constexpr Colour kPaper = Hex(0xF4ECD8);
constexpr Colour kPaperShade = Hex(0xE6D8B8);
constexpr Colour kGold = Hex(0xD9B66A);
constexpr Colour kAmber = Hex(0xF2B36B);
constexpr Colour kInk = Hex(0x5F440A);  // the list text's colour
constexpr Colour kCharcoal = Hex(0x2A2630);

float F(int v) {
    return static_cast<float>(v);
}

struct Point {
    int x, y;
};

struct Rect {
    int x, y, w, h;
};

// The seven buttons: where the screen shows them and where ss_btn keeps the highlighted look.
struct ButtonPlace {
    Rect screen;
    int sx, sy;
    const char* label;
};
constexpr std::array<ButtonPlace, 7> kButtons = {{
    {{596, 2, 144, 50}, 0, 96, "もどる"},
    {{696, 522, 86, 54}, 252, 96, "再生"},
    {{629, 522, 54, 54}, 144, 96, "消去"},
    {{563, 522, 54, 54}, 198, 96, "削除"},
    {{430, 546, 72, 30}, 245, 264, "登録"},
    {{348, 546, 72, 30}, 245, 204, "確認"},
    {{724, 69, 53, 52}, 48, 196, "名前"},
}};

const std::array<const char*, 5> kTabNames = {"本編", "結末", "番外", "夜話", "行事"};
constexpr int kTabW = 76, kTabH = 35, kSlotW = 32, kSlotH = 28, kStripW = 30, kBoxH = 47;

enum class Look { Normal, Lit, Pressed };

void Plate(Canvas& c, Rect r, float radius, Look look) {
    const float x0 = F(r.x), y0 = F(r.y), x1 = F(r.x + r.w), y1 = F(r.y + r.h);
    const std::vector<Colour> stops = look == Look::Lit ? std::vector<Colour>{kPaper, kGold}
                                      : look == Look::Pressed
                                          ? std::vector<Colour>{kAmber, Hex(0xC07A3A)}
                                          : std::vector<Colour>{kLavender, kViolet};
    Fill(c, {x0 - 1, y0 - 1, x1 + 1, y1 + 1}, RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius),
         Vertical(y0, y1, stops));
}

void Button(Canvas& c, Font& gothic, Rect r, const char* label, Look look) {
    Plate(c, r, 8, look);
    const int size = r.h >= 50 ? 18 : 15;
    gothic.DrawCentred(c, label, F(r.x) + F(r.w) / 2, F(r.y) + F(r.h) / 2 + F(size) / 2 - 1, size,
                       look == Look::Normal ? kPaper : kCharcoal);
}

// A slot button: its number, in the look of an empty, a used, the current or a hovered slot.
void SlotButton(Canvas& c, Font& gothic, int x, int y, int n, Look look, bool used) {
    const float x0 = F(x), y0 = F(y);
    if (look == Look::Normal && !used) {
        Fill(c, {x0, y0, x0 + kSlotW, y0 + kSlotH},
             RoundBox(x0 + 2, y0 + 2, x0 + kSlotW - 2, y0 + kSlotH - 2, 5), kPaperShade);
        gothic.DrawCentred(c, std::to_string(n + 1), x0 + 16, y0 + 19, 13, Hex(0xA89470));
        return;
    }
    Plate(c, {x + 1, y + 1, kSlotW - 2, kSlotH - 2}, 5, look);
    gothic.DrawCentred(c, std::to_string(n + 1), x0 + 16, y0 + 19, 13,
                       look == Look::Normal ? kPaper : kCharcoal);
}

void Tab(Canvas& c, Font& gothic, int x, int y, const char* label, bool selected) {
    const float x0 = F(x), y0 = F(y);
    Fill(c, {x0, y0, x0 + kTabW, y0 + kTabH},
         RoundBox(x0 + 2, y0 + 2, x0 + kTabW - 2, y0 + kTabH + 8, 8),
         Vertical(y0, y0 + kTabH,
                  selected ? std::vector<Colour>{kPaper, kPaper}
                           : std::vector<Colour>{kViolet, kIndigo}));
    gothic.DrawCentred(c, label, x0 + kTabW / 2.0f, y0 + 24, 16, selected ? kInk : kPaper);
}

// A page strip: one box per page with its number; the selected look is lit.
void Strip(Canvas& c, Font& gothic, int x, int pages, bool selected) {
    for (int p = 0; p < pages; ++p) {
        const float y0 = F(kBoxH * p);
        Fill(c, {F(x), y0, F(x + kStripW), y0 + kBoxH},
             RoundBox(F(x) + 2, y0 + 2, F(x + kStripW) - 2, y0 + kBoxH - 2, 6),
             Vertical(y0, y0 + kBoxH,
                      selected ? std::vector<Colour>{kPaper, kGold}
                               : std::vector<Colour>{kViolet, kIndigo}));
        gothic.DrawCentred(c, std::to_string(p + 1), F(x) + 15, y0 + 30, 15,
                           selected ? kCharcoal : kPaper);
    }
}

Canvas KaisoScreen(Font& mincho, Font& gothic) {
    Canvas c(800, 600);
    VerticalGradient(c, {kNight, kIndigo, kPlum});
    Grain(c, 0.01f, 47);
    mincho.Draw(c, "回想", 470, 46, 28, kPaper);
    for (int t = 0; t < 5; ++t) {
        Tab(c, gothic, 44 + 80 * t, 18, kTabNames[static_cast<size_t>(t)], false);
    }
    // The scene list's paper; the list text is brown over a white copy.
    Fill(c, {35, 63, 530, 544}, RoundBox(37, 63, 528, 542, 6),
         Vertical(63, 542, {kPaper, kPaperShade}));
    // The play-list panel: the slot buttons' row, the name's line and the entries' lines.
    Fill(c, {544, 62, 788, 512}, RoundBox(546, 64, 786, 510, 6),
         Vertical(64, 510, {kPaper, kPaperShade}));
    for (int n = 0; n < 10; ++n) {
        const bool first = n < 5;
        SlotButton(c, gothic, 546 + (first ? 32 * n : 32 * (n - 5) + 17), first ? 64 : 92, n,
                   Look::Normal, false);
    }
    Fill(c, {556, 143, 776, 146}, RoundBox(556, 143, 776, 145, 1), kGold);
    for (int j = 0; j < 27; ++j) {
        const float y = F(154 + 13 * j + 12);
        Fill(c, {556, y, 776, y + 1}, RoundBox(556, y, 776, y + 1, 0), kPaperShade);
    }
    for (const ButtonPlace& b : kButtons) Button(c, gothic, b.screen, b.label, Look::Normal);
    gothic.Draw(c, "右クリックでも登録できます", 40, 566, 13, Hex(0xC8C0E0));
    return c;
}

Point SlotOnScreen(int n) {
    return n < 5 ? Point{546 + kSlotW * n, 64} : Point{563 + kSlotW * (n - 5), 92};
}

// Every look lies on a copy of the screen under it, so that its round corners blend into it.
tavrin::Surface ButtonSheet(const Canvas& screen, Font& gothic) {
    Canvas c(340, 300, kCharcoal);
    for (int n = 0; n < 10; ++n) {
        const Point at = SlotOnScreen(n);
        for (int row = 0; row < 3; ++row) {
            c.Paste(screen, at.x, at.y, kSlotW, kSlotH, kSlotW * n, kSlotH * row);
        }
        SlotButton(c, gothic, kSlotW * n, 0, n, Look::Normal, true);
        SlotButton(c, gothic, kSlotW * n, kSlotH, n, Look::Pressed, true);
        // Under the pointer: the first row's slots from x 0, the second row's from x 160,
        // which is the same place.
        SlotButton(c, gothic, kSlotW * n, 2 * kSlotH, n, Look::Lit, true);
    }
    for (const ButtonPlace& b : kButtons) {
        c.Paste(screen, b.screen.x, b.screen.y, b.screen.w, b.screen.h, b.sx, b.sy);
        Button(c, gothic, {b.sx, b.sy, b.screen.w, b.screen.h}, b.label, Look::Lit);
    }
    return c.ToSurface();
}

tavrin::Surface TabSheet(const Canvas& screen, Font& gothic) {
    Canvas c(180, 470, kCharcoal);
    for (int x = 0; x < 180; x += kStripW) c.Paste(screen, 0, 72, kStripW, 470, x, 0);
    Strip(c, gothic, 0, 10, false);  // tab 3
    Strip(c, gothic, 30, 10, true);
    Strip(c, gothic, 60, 5, false);  // tab 4
    Strip(c, gothic, 90, 5, true);
    Strip(c, gothic, 120, 2, false);  // tab 1
    Strip(c, gothic, 150, 2, true);
    for (int t = 0; t < 5; ++t) {
        c.Paste(screen, 44 + 80 * t, 18, kTabW, kTabH, 60, 235 + kTabH * t);
        Tab(c, gothic, 60, 235 + kTabH * t, kTabNames[static_cast<size_t>(t)], true);
    }
    return c.ToSurface();
}

}  // namespace

void RecollectionPictures(std::vector<Picture>& out, Font& mincho, Font& gothic) {
    const Canvas screen = KaisoScreen(mincho, gothic);
    out.push_back({"ss_kaiso", screen.ToSurface()});
    out.push_back({"ss_btn", ButtonSheet(screen, gothic)});
    out.push_back({"ss_tab", TabSheet(screen, gothic)});
}

}  // namespace demo
