// A JSON object of texts, read whole: nesting, numbers and the literals are
// refused, as no package note holds them.
#include <cstdint>

#include "package_note.h"

namespace desk {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<std::vector<PackageField>> object()
    {
        std::vector<PackageField> fields;
        if (!take('{'))
            return fail("no object");
        if (take('}'))
            return finish(fields);
        do {
            std::optional<std::string> key = string();
            if (!key)
                return std::nullopt;
            if (!take(':'))
                return fail("no ':' after a key");
            std::optional<std::string> value = string();
            if (!value)
                return std::nullopt;
            fields.push_back({*key, *value});
        } while (take(','));
        if (!take('}'))
            return fail("no ',' or '}' after a value");
        return finish(fields);
    }

    const std::string &error() const { return error_; }

private:
    std::nullopt_t fail(const char *what)
    {
        if (error_.empty())
            error_ = std::string(what) + " at byte " + std::to_string(at_);
        return std::nullopt;
    }

    std::optional<std::vector<PackageField>> finish(std::vector<PackageField> &fields)
    {
        skip_space();
        if (at_ != text_.size())
            return fail("text after the object");
        return fields;
    }

    void skip_space()
    {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool take(char c)
    {
        skip_space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    std::optional<std::string> string()
    {
        if (!take('"'))
            return fail("no text");
        std::string text;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"')
                return text;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control byte in a text");
            if (c != '\\') {
                text += c;
                continue;
            }
            if (at_ == text_.size())
                break;
            c = text_[at_++];
            switch (c) {
            case '"':
            case '\\':
            case '/':
                text += c;
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u':
                if (!code_point(text))
                    return std::nullopt;
                break;
            default:
                return fail("an unknown escape");
            }
        }
        return fail("a text not ended");
    }

    // \uXXXX, a code point of the Basic Multilingual Plane, as UTF-8.
    bool code_point(std::string &text)
    {
        if (text_.size() - at_ < 4) {
            fail("a short \\u escape");
            return false;
        }
        uint32_t point = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                             : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                             : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                                    : 16;
            if (digit == 16) {
                fail("a \\u escape not in hexadecimal");
                return false;
            }
            point = point << 4 | digit;
        }
        if (point >= 0xd800 && point < 0xe000) {
            fail("a surrogate \\u escape");
            return false;
        }
        if (point < 0x80) {
            text += static_cast<char>(point);
        } else if (point < 0x800) {
            text += static_cast<char>(0xc0 | point >> 6);
            text += static_cast<char>(0x80 | (point & 0x3f));
        } else {
            text += static_cast<char>(0xe0 | point >> 12);
            text += static_cast<char>(0x80 | (point >> 6 & 0x3f));
            text += static_cast<char>(0x80 | (point & 0x3f));
        }
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
};

const std::string *field(const std::vector<PackageField> &fields, std::string_view key)
{
    for (const PackageField &field : fields) {
        if (field.key == key)
            return &field.value;
    }
    return nullptr;
}

}  // namespace

std::optional<std::vector<PackageField>> parse_package_note(std::string_view json, std::string &error)
{
    Parser parser(json);
    std::optional<std::vector<PackageField>> fields = parser.object();
    if (!fields)
        error = parser.error();
    return fields;
}

std::string package_summary(const std::vector<PackageField> &fields)
{
    const std::string *name = field(fields, "name"), *version = field(fields, "version");
    std::string line = name ? *name : "(no name)";
    line += ' ';
    line += version ? *version : "(no version)";
    for (const PackageField &field : fields) {
        if (field.key != "name" && field.key != "version")
            line += ", " + field.key + ' ' + field.value;
    }
    return line;
}

}  // namespace desk
