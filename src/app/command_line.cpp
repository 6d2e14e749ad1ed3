#include "app/command_line.h"

#include <charconv>

namespace tavrin {

const char* UsageText() {
    return "usage: tavrin [--game DIR] [--config DIR] [--save-dir DIR] [--where]\n"
           "              [--dev [--scripts DIR]] [--stats]\n"
           "       tavrin --headless [--game DIR] [--config DIR] [--save-dir DIR] [--input FILE]\n"
           "              [--until MS] [--screenshot FILE.png] [--dump-state FILE.json]\n"
           "       tavrin --check GAMEDIR [--scripts DIR]\n"
           "  (--check reports script faults as script:line: kind: message lines and exits\n"
           "   0 when clean, 1 with findings, 2 when the game cannot be read)\n";
}

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        auto path = [&](auto& slot) -> bool {
            const std::string* v = value();
            if (!v) return false;
            slot = std::filesystem::path(*v);
            return true;
        };
        bool ok = true;
        if (a == "--game")
            ok = path(cl.paths.gameDir);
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
        else if (a == "--headless")
            cl.headless = true;
        else if (a == "--help" || a == "-h")
            cl.help = true;
        else if (a == "--until") {
            const std::string* v = value();
            uint32_t ms = 0;
            ok = v &&
                 std::from_chars(v->data(), v->data() + v->size(), ms).ptr ==
                     v->data() + v->size() &&
                 !v->empty();
            if (ok) cl.until = ms;
        } else {
            return Error{"unknown option " + a};
        }
        if (!ok) return Error{"option " + a + " needs a value"};
    }
    const bool headlessOnly = cl.input || cl.until || cl.screenshot || cl.dumpState;
    if (headlessOnly && !cl.headless) {
        return Error{"--input, --until, --screenshot and --dump-state need --headless"};
    }
    // The panel is a window's; the checker and the panel are where script sources serve.
    if (cl.dev && cl.headless)
        return Error{"--dev needs the window; it does not go with --headless"};
    if (cl.stats && cl.headless) return Error{"--stats needs the window"};
    if (cl.scripts && !cl.dev && !cl.check) return Error{"--scripts goes with --dev or --check"};
    return cl;
}

}  // namespace tavrin
