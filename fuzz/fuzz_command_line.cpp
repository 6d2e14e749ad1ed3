// The program's arguments (without the program name), NUL-separated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string word;
    // Each NUL byte ends a word, even an empty one, so "a\0\0b" gives "a", "", "b" and empty
    // arguments reach the parser.
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    // A last word without a closing NUL is still kept, but a final NUL adds no extra empty
    // argument.
    if (!word.empty()) args.push_back(word);
    (void)ParseCommandLine(args);
    return 0;
}
