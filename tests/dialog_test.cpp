// Dialogs as data: the headless platform's answers from the input script, and the window
// backend's keys, on a small dialog that records what its logic is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/dialog_answer.h"
#include "platform/headless/headless_platform.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

class RecordingDialog : public Dialog {
  public:
    RecordingDialog() {
        name = "TFormT";
        defaultButton = "ButtonOk";
        using K = DialogControlKind;
        DialogControl radio = MakeControl("Radio", K::RadioGroup);
        radio.items = {Sjis("通常"), Sjis("高速")};
        DialogControl check = MakeControl("Check", K::CheckBox);
        DialogControl track = MakeControl("Track", K::TrackBar);
        track.minimum = -3000;
        DialogControl combo = MakeControl("Combo", K::ComboBox);
        combo.items = {Sjis("明朝"), Sjis("ゴシック")};
        DialogControl edit = MakeControl("Edit", K::Edit);
        edit.maxBytes = 6;
        DialogControl hidden = MakeControl("Hidden", K::CheckBox);
        hidden.visible = false;
        DialogControl test = MakeControl("ButtonTest", K::Button);
        DialogControl ok = MakeControl("ButtonOk", K::Button);
        controls = {radio, check, track, combo, edit, hidden, test, ok};
    }
    void Changed(DialogControl& c) override {
        log.push_back(
            c.name + "=" +
            (c.kind == DialogControlKind::Edit ? Cp932ToUtf8(c.text) : std::to_string(c.value)));
    }
    void Pressed(DialogControl& c) override {
        log.push_back("press " + c.name);
        if (c.name == "ButtonOk" && closes) open = false;
    }
    void Cancel() override {
        log.push_back("cancel");
        if (closes) open = false;
    }
    std::vector<std::string> log;
    bool closes = true;
};

TEST(DialogAnswer, SetsFieldsInOrderThenOkOrCancel) {
    struct Case {
        std::vector<std::string> fields;
        std::string error;  // a part of the reason; empty when accepted
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {{"Radio=1", "Check=1", "Track=-1200", "ok"},
         "",
         {"Radio=1", "Check=1", "Track=-1200", "press ButtonOk"}},
        {{"Combo=ゴシック", "Edit=佐藤", "cancel"}, "", {"Combo=1", "Edit=佐藤", "cancel"}},
        {{"Combo=0", "ButtonTest=press", "ok"},
         "",
         {"Combo=0", "press ButtonTest", "press ButtonOk"}},
        // Anything wrong rejects the whole event before a control changes.
        {{"Radio=1", "Radio=2", "ok"}, "Radio: 2 is out of range", {}},
        {{"Radio=1", "Track=1", "ok"}, "out of range", {}},
        {{"Check=2", "ok"}, "out of range", {}},
        {{"Combo=Arial", "ok"}, "out of range", {}},
        {{"Nothing=1", "ok"}, "no field Nothing", {}},
        {{"Hidden=1", "ok"}, "no field Hidden", {}},
        {{"Edit=山田太郎", "ok"}, "longer than 6 bytes", {}},
        {{"Edit=한국", "ok"}, "no Shift-JIS form", {}},
        {{"Radio=x", "ok"}, "out of range", {}},
        {{"Radio=1", "Check=1", "open"}, "", {"Radio=1", "Check=1"}},
        {{"Radio=1"}, "ends with ok, cancel or open", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.front());
        RecordingDialog d;
        const std::string error = AnswerDialog(d, c.fields);
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(d.Find("Radio")->value, 0);
            EXPECT_TRUE(d.open);
        }
        EXPECT_EQ(d.log, c.log);
    }
}

TEST(HeadlessDialog, RunsTheClockToEachAnswerAndRejectsBadOnes) {
    HeadlessPlatform p;
    struct Ticks : EngineEvents {
        void MouseMove(int, int, uint32_t) override {}
        void MouseDown(MouseButton, int, int, uint32_t) override { ++clicks; }
        void MouseUp(MouseButton, int, int, uint32_t) override {}
        void MouseWheel(int, uint32_t) override {}
        void KeyDown(Key, uint32_t) override {}
        void KeyUp(Key, uint32_t) override {}
        void KeyPress(char) override {}
        void ToolbarCommand(std::string_view) override {}
        void ToolbarTrack(std::string_view, int) override {}
        bool CloseQuery() override { return true; }
        void Timer() override { ++ticks; }
        void Paint() override {}
        int ticks = 0;
        int clicks = 0;
    } sink;
    p.SetEvents(&sink);
    auto input = ParseInputScript(
        "@100 dialog TFormT Radio=5 ok\n"  // rejected: out of range
        "@200 dialog TFormX Radio=1 ok\n"  // another dialog
        "@300 click 10 10\n"               // the game gets no input meanwhile
        "@1000 dialog TFormT Radio=1 ok\n"
        "@1100 click 10 10\n");
    ASSERT_TRUE(input) << input.error();
    p.SetInput(*input);
    RecordingDialog d;
    d.closes = false;  // stays open through OK: the next answer is taken
    p.RunDialog(d);
    // Answered at 1000 without closing; the input ran out at the click of 1100, which the
    // game was not given; then the dialog is cancelled.
    EXPECT_EQ(d.log, (std::vector<std::string>{"Radio=1", "press ButtonOk", "cancel"}));
    EXPECT_FALSE(d.open);
    EXPECT_EQ(sink.clicks, 0);
    EXPECT_EQ(p.TickCount(), 1100u);
    EXPECT_EQ(sink.ticks, 1100 / 55);
    EXPECT_EQ(p.Dialogs(), std::vector<std::string>{"TFormT"});

    // Keys answer as they do on a window: Return presses the default button.
    auto keys = ParseInputScript("@1200 key Return\n@1300 click 1 1\n");
    ASSERT_TRUE(keys);
    p.SetInput(*keys);
    RecordingDialog d2;
    p.RunDialog(d2);
    EXPECT_EQ(d2.log, std::vector<std::string>{"press ButtonOk"});
    EXPECT_EQ(p.TickCount(), 1200u);
    p.PumpMessages();  // the click after the dialog is the game's again
    EXPECT_EQ(sink.clicks, 0);
    p.Sleep(100);
    p.PumpMessages();
    EXPECT_EQ(sink.clicks, 1);
}

}  // namespace
}  // namespace tavrin
