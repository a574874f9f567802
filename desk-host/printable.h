// Text from outside, a session line, an argument or a name in a file, as a
// message quotes it.
#ifndef DESK_HOST_PRINTABLE_H
#define DESK_HOST_PRINTABLE_H

#include <string>
#include <string_view>

namespace desk {

// Messages quote at most this many bytes of a text.
inline constexpr size_t printable_length = 60;

// `text` with each control byte as \xNN, so that it can neither end the
// message early nor steer the terminal.
std::string escaped(std::string_view text);

// escaped(text), and one longer than printable_length cut there, saying how
// long it was.
std::string printable(std::string_view text);

// Whether `text` holds a control byte other than a tab.
bool has_control_byte(std::string_view text);

}  // namespace desk

#endif
