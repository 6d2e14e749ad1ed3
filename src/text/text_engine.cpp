#include "text/text_engine.h"

#include <algorithm>

#include "resources/picture_loader.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "text/typing.h"

namespace tavrin {
namespace {

constexpr int kStripSheetX = 24;  // the strip's look before anything was drawn

void LoadOptionalPicture(TForm1& e, std::string_view name, Surface& target) {
    if (!LoadPictureFrom(e.archives, name, target)) target.Clear();
}

}  // namespace

void ReconfigureFont(TForm1& e) {
    ReconfigureFont(e.text.glyphs, FontSettingsOf(e));
}

int LoadGlossary(TForm1& e) {
    Glossary& g = e.glossary;
    LoadOptionalPicture(e, "sys_tips", g.tips);
    g.popup.Resize(g.tips.Width(), g.tips.Height() / 2);
    g.SpeakerTagList.clear();
    if (LoadScript(e, "speakers", ScriptTarget::Aux)) {
        g.SpeakerTagList = ParseSpeakerTags(e.script.Aux());
    }
    if (!LoadScript(e, "tips", ScriptTarget::Aux)) {
        g.entries.clear();
        return 1;
    }
    ParseGlossary(g, e.script.Aux());
    return 0;
}

void InitText(TForm1& e) {
    TextState& t = e.text;
    LoadOptionalPicture(e, "sys_gaiji", t.glyphs.gaiji);
    ReconfigureFont(e);
    SetTextColour(t.glyphs, 1);
    SetTextColour(t.glyphs, 0);
    BuildWindowPlate(t.window.WindowPlate, e.settings.TXBG_R, e.settings.TXBG_G, e.settings.TXBG_B,
                     e.settings.TXBG_A);
    t.window.cacheValid = false;
    LoadOptionalPicture(e, "sys_clickw", t.window.clickMark);
    LoadOptionalPicture(e, "sys_qbtn", t.quick.sheet);
    t.quick.strip.Resize(kQuickStripWidth, kQuickStripHeight);
    for (int r = 0; r < kQuickStripHeight && r < t.quick.sheet.Height(); ++r) {
        if (t.quick.sheet.Width() < kStripSheetX + kQuickStripWidth) break;
        std::copy_n(t.quick.sheet.Row(r) + 3 * kStripSheetX, 3 * kQuickStripWidth,
                    t.quick.strip.Row(r));
    }
    ClearTextPage(t.page);
    ClearTextLog(t.log);
    LoadGlossary(e);
}

}  // namespace tavrin
