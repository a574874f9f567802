// What deskhost knows of the values the mesh module publishes, by name: the
// meaning of each text a read gives, and the texts a write takes.
#ifndef DESK_HOST_VALUES_H
#define DESK_HOST_VALUES_H

#include <span>
#include <string>
#include <string_view>

namespace desk {

struct TextMeaning {
    std::string_view text;
    std::string_view meaning;
};

struct KnownValue {
    std::string_view name;
    std::span<const TextMeaning> texts;          // what a read gives
    std::span<const std::string_view> writable;  // what a write takes; none: read-only
    std::string_view unknown = {};               // the text of a value the module could not know
};

// The value of that name, or nullptr for one deskhost does not know.
const KnownValue *known_value(std::string_view name);

// The meaning of `text` as a read of `value` gives it; "" when not known.
std::string_view meaning(const KnownValue *value, std::string_view text);

// "1 (disabled) or 2 (enabled)": the texts a write of `value` takes.
std::string writable_texts(const KnownValue &value);

}  // namespace desk

#endif
