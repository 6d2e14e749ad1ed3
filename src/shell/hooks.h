#pragma once

namespace tavrin {

struct TForm1;

// What the typing of a text, speaker, blank or page-stop line tells the interpreter step.
enum class TypingResult {
    EndStep,       // a character was shown with its pause, a wait began, or a pause started
    LineFinished,  // the line is done (need-next-line is set): fetch the next one in this step
};

// Calls from the interpreter and the frame loop into the subsystems that own them. Each slot
// starts as a stand-in that does nothing (or as little as keeps scripts moving); a subsystem
// takes over its calls by pointing its slots at its own functions in DefaultHooks(). Tests may
// replace slots on one engine to watch or fake a subsystem.
struct EngineHooks {
    // Typing (text): the typing entry for the line in LineBuffer from its line position, which
    // sets need-next-line when the line is finished; and the typing part of ResetWaitState
    // (CharDelay 1, FinishPage off, the page cursor to row 0, column 0).
    TypingResult (*TypeLine)(TForm1&);
    void (*ResetTyping)(TForm1&);
    void (*NewPage)(TForm1&);
    void (*DrawClickWaitFrame)(TForm1&, int frame);
    void (*RemoveGlossaryHighlight)(TForm1&);
    void (*RedrawQuickButtons)(TForm1&);
    // Choices: the cleanup a click or auto mode finishes when WaitKind is 3.
    void (*FinishChoiceCleanup)(TForm1&);
    // System screens and saves.
    void (*StopSkipAndAuto)(TForm1&, bool forced);
    void (*RestorePictures)(TForm1&);
    void (*SyncSystemData)(TForm1&);
    void (*SaveLoadFrame)(TForm1&);
    void (*EndMovieIfStopped)(TForm1&);
    // Sound.
    bool (*VoicePlaying)(TForm1&);
    void (*ServiceSound)(TForm1&);
    // Extras and developer tools.
    void (*EndReplay)(TForm1&);
    void (*ViewerFrame)(TForm1&);
    void (*RefreshWatchList)(TForm1&);
};

EngineHooks DefaultHooks();

}  // namespace tavrin
