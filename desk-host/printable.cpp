/*
 * Makes outside text fit for a one-line message by escaping its control bytes, and shortens it on
 * request.
 */
#include "printable.h"

#include <algorithm>
#include <cstdio>

namespace desk {

namespace {

bool is_control(char byte)
{
    // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes, which
    // would garble UTF-8.
    auto code = static_cast<unsigned char>(byte);
    return code < 0x20 || code == 0x7f;
}

}  // namespace

std::string escaped(std::string_view text)
{
    std::string shown;
    for (char byte : text) {
        if (!is_control(byte)) {
            shown += byte;
            continue;
        }
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(byte));
        shown += code;
    }
    return shown;
}

std::string printable(std::string_view text)
{
    // Cut before escaping, so the limit counts source bytes: 60 control bytes still give 240
    // characters.
    std::string shown = escaped(text.substr(0, printable_length));
    if (text.size() > printable_length)
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

bool has_control_byte(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char byte) { return byte != '\t' && is_control(byte); });
}

}  // namespace desk
