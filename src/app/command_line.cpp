/*
 * Turns the program's arguments into a CommandLine and supplies the usage text printed with errors
 * and for --help. ParseCommandLine walks the arguments once, taking an option's value from the
 * argument after it, then checks which options may go together. The first problem ends parsing
 * with an Error naming it. Only one game folder may be given, whether as a plain argument or
 * through --game.
 */
#include "app/command_line.h"

#include <charconv>

namespace tavrin {

const char* UsageText() {
    return "usage: tavrin [GAMEDIR | --game DIR | --choose] [--config DIR] [--save-dir DIR]\n"
           "              [--where] [--dev [--scripts DIR]] [--stats]\n"
           "       tavrin --headless [--game DIR] [--config DIR] [--save-dir DIR] [--input FILE]\n"
           "              [--until MS] [--screenshot FILE.png] [--dump-state FILE.json]\n"
           "              [--expect FILE] [--present software|accelerated]\n"
           "       tavrin --check GAMEDIR [--scripts DIR]\n"
           "  (--check reports script faults as script:line: kind: message lines and exits\n"
           "   0 when clean, 1 with findings, 2 when the game cannot be read)\n"
           "  (--headless runs until the game closes or --until MS of game time; without\n"
           "   --until, a game that waits for input with no input events left ends after\n"
           "   60 s of game time with status 2. --expect FILE checks FILE's \"# expect\",\n"
           "   \"# expect-text\" and \"# same\" lines against the state dumps the run wrote.\n"
           "   Exit status 0 when all held, 1 when the game could not run, a screenshot or\n"
           "   state dump could not be written or an expectation failed, 2 for a bad command\n"
           "   line or input, or a game left waiting)\n";
}

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A plain argument is the game folder (a file manager's "open with" gives one); after
        // "--" every argument is plain, for folders whose names start with a dash.
        if (optionsEnded || a.empty() || a[0] != '-') {
            // An empty argument is refused here rather than becoming an empty game path; after
            // "--" this is the only check a dash-free or dashed name meets.
            if (a.empty()) return Error{"the game folder is an empty name"};
            if (cl.paths.gameDir) return Error{"one game folder at a time: " + a};
            cl.paths.gameDir = std::filesystem::path(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // value advances i, so the taken argument is not read again as an option; at the end of
        // args it answers null and the option fails below with "needs a value".
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        // Taking the slot as auto& lets one helper fill any of the optional paths, and gameDir,
        // which is tested like an optional above.
        auto path = [&](auto& slot) -> bool {
            const std::string* v = value();
            if (!v) return false;
            slot = std::filesystem::path(*v);
            return true;
        };
        bool ok = true;
        if (a == "--game") {
            // Checked before the value is read, so both "GAMEDIR --game X" and "--game X --game Y"
            // fail.
            if (cl.paths.gameDir) return Error{"one game folder at a time: --game"};
            ok = path(cl.paths.gameDir);
        } else if (a == "--choose")
            cl.choose = true;
        else if (a == "--config")
            ok = path(cl.paths.configDir);
        else if (a == "--save-dir")
            ok = path(cl.paths.saveDir);
        else if (a == "--input")
            ok = path(cl.input);
        else if (a == "--screenshot")
            ok = path(cl.screenshot);
        else if (a == "--dump-state")
            ok = path(cl.dumpState);
        else if (a == "--expect")
            ok = path(cl.expect);
        else if (a == "--check")
            ok = path(cl.check);
        else if (a == "--scripts")
            ok = path(cl.scripts);
        else if (a == "--dev")
            cl.dev = true;
        else if (a == "--stats")
            cl.stats = true;
        else if (a == "--where")
            cl.where = true;
        else if (a == "--present") {
            const std::string* v = value();
            ok = v != nullptr;
            if (ok) cl.present = *v;
        } else if (a == "--headless")
            cl.headless = true;
        else if (a == "--help" || a == "-h")
            cl.help = true;
        else if (a == "--until") {
            const std::string* v = value();
            uint32_t ms = 0;
            // from_chars must consume the whole value: "10s" stops at 's' and fails, "-5" fails
            // for an unsigned type. An empty value would pass the end-pointer test, since
            // from_chars leaves ptr at the start, which is also the end, so emptiness is tested
            // separately.
            ok = v &&
                 std::from_chars(v->data(), v->data() + v->size(), ms).ptr ==
                     v->data() + v->size() &&
                 !v->empty();
            if (ok) cl.until = ms;
        } else {
            return Error{"unknown option " + a};
        }
        // Every branch that sets ok to false is a missing or unreadable value, so one message
        // serves them all; "--until abc" reports that --until needs a value.
        if (!ok) return Error{"option " + a + " needs a value"};
    }
    // The optionals test presence, so "--until 0" still counts as given and still needs
    // --headless.
    const bool headlessOnly =
        cl.input || cl.until || cl.screenshot || cl.dumpState || cl.expect || cl.present;
    if (headlessOnly && !cl.headless) {
        return Error{
            "--input, --until, --screenshot, --dump-state, --expect and --present need "
            "--headless"};
    }
    // Checked after the headless test, so "--present x" without --headless reports the headless
    // error first.
    if (cl.present && *cl.present != "software" && *cl.present != "accelerated") {
        return Error{"--present takes software or accelerated, not " + *cl.present};
    }
    // The panel is a window's; the checker and the panel are where script sources serve.
    if (cl.dev && cl.headless)
        return Error{"--dev needs the window; it does not go with --headless"};
    if (cl.stats && cl.headless) return Error{"--stats needs the window"};
    // A game folder from either a plain argument or --game rules out --choose.
    if (cl.choose && (cl.headless || cl.paths.gameDir))
        return Error{
            "--choose opens the window that picks a game; it goes without a game folder "
            "and without --headless"};
    // --scripts is only read by the checker and the developer panel, so without either it is
    // refused.
    if (cl.scripts && !cl.dev && !cl.check) return Error{"--scripts goes with --dev or --check"};
    return cl;
}

}  // namespace tavrin
