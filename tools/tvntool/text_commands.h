#pragma once

#include <string>
#include <vector>

namespace tvntool {

// "text export GAMEDIR OUT.pot" and "text import GAMEDIR LANG.po OUT_DIR [--strict]": the
// game's lines as a gettext template, and a translated catalog as a patch script archive.
// Returns the exit status: 0 done, 1 findings (or a failure), 2 a wrong command line.
int TextCommand(const std::vector<std::string>& args);

}  // namespace tvntool
