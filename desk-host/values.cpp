/*
 * Constant tables describe the known values, and lookups scan them for an exact match. A name that
 * is not listed gives nullptr, which meaning() accepts, so the two calls can be chained without a
 * test between them.
 */
#include "values.h"

namespace desk {

namespace {

constexpr TextMeaning loop_prevention_texts[] = {{"0", "unknown"}, {"1", "disabled"}, {"2", "enabled"}};
constexpr std::string_view loop_prevention_writable[] = {"1", "2"};
constexpr TextMeaning capture_trace_texts[] = {{"0", "not running"}, {"1", "running"}};

// The spans point into the arrays above, which must therefore have static storage.
constexpr KnownValue known[] = {
    {"loop_prevention_state", loop_prevention_texts, loop_prevention_writable, "0"},
    {"capture_topology_trace_is_running", capture_trace_texts, {}},
};

}  // namespace

const KnownValue *known_value(std::string_view name)
{
    for (const KnownValue &value : known) {
        if (value.name == name)
            return &value;
    }
    return nullptr;
}

std::string_view meaning(const KnownValue *value, std::string_view text)
{
    if (value == nullptr)
        return {};
    for (const TextMeaning &known_text : value->texts) {
        if (known_text.text == text)
            return known_text.meaning;
    }
    return {};
}

std::string writable_texts(const KnownValue &value)
{
    std::string list;
    for (size_t i = 0; i < value.writable.size(); ++i) {
        // The last separator differs: three texts would join as "a, b or c", two as "a or b".
        if (i > 0)
            list += i + 1 == value.writable.size() ? " or " : ", ";
        list += std::string(value.writable[i]) + " (" + std::string(meaning(&value, value.writable[i])) + ')';
    }
    return list;
}

}  // namespace desk
