#include "screens/toolbar.h"

#include "shell/engine.h"
#include "text/sjis.h"

namespace tavrin {
namespace {

ToolbarControl Button(const char* name, const char* captionUtf8, int x, int width,
                      bool visible = true) {
    ToolbarControl c;
    c.name = name;
    c.caption = Sjis(captionUtf8);
    c.kind = ToolbarControl::Kind::Button;
    c.x = x;
    c.width = width;
    c.visible = visible;
    return c;
}

ToolbarControl MenuItem(const char* name, const char* captionUtf8, bool visible = true) {
    ToolbarControl c = Button(name, captionUtf8, 0, 0, visible);
    c.kind = ToolbarControl::Kind::Menu;
    return c;
}

}  // namespace

ToolbarModel DefaultToolbar() {
    ToolbarModel m;
    m.controls = {
        Button("SpeedButton1", "終了", 0, 49),
        Button("SpeedButton4", "ロード", 64, 57),
        Button("SpeedButton3", "セーブ", 128, 57),
        Button("SpeedButton5", "セーブ編集", 192, 80, false),
        Button("SpeedButton2", "設定", 280, 57),
        Button("SpeedButton7", "自動送り", 360, 57),
    };
    ToolbarControl track;
    track.name = "TrackBar1";
    track.kind = ToolbarControl::Kind::TrackBar;
    track.x = 424;
    track.width = 150;
    track.visible = false;
    track.minimum = 1;
    track.maximum = 10;
    track.position = 3;
    m.controls.push_back(track);
    m.controls.push_back(Button("SpeedButton6", "オートナビ終了", 584, 100, false));
    m.popupItems = {
        MenuItem("N6", "タイトルへ戻る"),
        MenuItem("N7", "ゲーム終了"),
        MenuItem("N1", "シーンスキップ", false),
        MenuItem("N2", "回想モード終了", false),
    };
    return m;
}

ToolbarControl* FindToolbarControl(ToolbarModel& model, std::string_view name) {
    for (auto* list : {&model.controls, &model.popupItems}) {
        for (auto& c : *list) {
            if (c.name == name) return &c;
        }
    }
    return nullptr;
}

void RefreshToolbar(TForm1& e) {
    const int availability = e.vars.S[0];
    auto enable = [&](const char* name, bool on) {
        if (auto* c = FindToolbarControl(e.toolbar, name)) c->enabled = on;
    };
    enable("SpeedButton3", availability == 0);
    enable("SpeedButton4", availability <= 1);
    enable("SpeedButton5", availability <= 1);
    e.platform.ShowToolbar(e.toolbar);
}

}  // namespace tavrin
