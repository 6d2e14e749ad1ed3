#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// A character of a UTF-8 line that code page 932 does not hold as written.
struct Cp932Fault {
    int column = 0;         // in characters, from 1
    std::string character;  // UTF-8; a byte that is no UTF-8 on its own
    std::string storedAs;   // the look-alike the code page stores in its place (UTF-8); empty
                            // when it cannot hold the character at all
};

// Every character of one line that code page 932 cannot hold, and every one it holds only as a
// look-alike (〜 comes back as ～, − as －, ¢ as ￠), in the order of the line.
std::vector<Cp932Fault> Cp932Faults(std::string_view utf8Line);

// "'é' U+00E9" for a UTF-8 character; "byte 0xE9" for one that is no UTF-8.
std::string DescribeCharacter(std::string_view utf8Character);

}  // namespace tavrin
