#include "source_index.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace standin::source {

namespace {

enum class Kind { identifier, number, literal, character, punctuation };

struct Token {
    Kind kind;
    std::string text;  // a literal's unescaped contents
    int line;
};

bool is_identifier_start(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

bool is_identifier_character(char c)
{
    return is_identifier_start(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Punctuation read as one token where it matters: "::" opens no member
// initializers, "::" and "->" stand in a lambda's return type, "==" and the
// others are no initializer's "=".
constexpr std::string_view two_character_punctuation[] = {
    "::", "->", "==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "%=", "|=", "&=", "^="};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // The tokens, or an error naming the line.
    bool run(std::vector<Token> &tokens, std::string &error);

private:
    bool at(std::string_view what) const { return text_.compare(pos_, what.size(), what) == 0; }
    char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    void advance()
    {
        if (text_[pos_] == '\n') {
            ++line_;
            line_start_ = true;
        }
        ++pos_;
    }
    bool skip_block_comment(std::string &error);
    bool skip_directive(std::string &error);
    bool quoted(char quote, std::string &contents, std::string &error);
    bool raw_literal(std::string &contents, std::string &error);

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    bool line_start_ = true;  // nothing but blanks since the line began
};

bool Lexer::skip_block_comment(std::string &error)
{
    const int opened = line_;
    pos_ += 2;
    while (pos_ < text_.size() && !at("*/"))
        advance();
    if (pos_ >= text_.size()) {
        error = "line " + std::to_string(opened) + ": a comment opens and never closes";
        return false;
    }
    pos_ += 2;
    return true;
}

// A directive runs to the end of its line and the lines its backslashes join.
bool Lexer::skip_directive(std::string &error)
{
    while (pos_ < text_.size() && text_[pos_] != '\n') {
        if (at("\\\n")) {
            advance();
            advance();
        } else if (at("/*")) {
            if (!skip_block_comment(error))
                return false;
        } else if (at("//")) {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                advance();
        } else {
            advance();
        }
    }
    return true;
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A quoted literal from its opening quote, unescaped as the compiler does
// for the escapes of plain characters.
bool Lexer::quoted(char quote, std::string &contents, std::string &error)
{
    const int opened = line_;
    advance();
    while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\n') {
        if (text_[pos_] != '\\') {
            contents += text_[pos_];
            advance();
            continue;
        }
        advance();
        const char c = peek();
        const std::string_view simple = "ntrabfv";
        const std::string_view meaning = "\n\t\r\a\b\f\v";
        if (const size_t at_simple = simple.find(c); at_simple != std::string_view::npos) {
            contents += meaning[at_simple];
            advance();
        } else if (c >= '0' && c <= '7') {
            int value = 0;
            for (int n = 0; n < 3 && peek() >= '0' && peek() <= '7'; ++n, advance())
                value = value * 8 + (peek() - '0');
            contents += static_cast<char>(value);
        } else if (c == 'x') {
            advance();
            int value = 0;
            for (; digit_value(peek()) >= 0; advance())
                value = value * 16 + digit_value(peek());
            contents += static_cast<char>(value);
        } else if (c != '\0') {
            contents += c;  // \" \' \\ \? and any other kept as the character
            advance();
        }
    }
    if (peek() != quote) {
        error = "line " + std::to_string(opened) + ": a literal opens and does not close on its line";
        return false;
    }
    advance();
    return true;
}

// R"delimiter( ... )delimiter", from the quote.
bool Lexer::raw_literal(std::string &contents, std::string &error)
{
    const int opened = line_;
    advance();
    std::string delimiter;
    while (pos_ < text_.size() && text_[pos_] != '(')
        delimiter += text_[pos_++];
    const std::string end = ")" + delimiter + "\"";
    if (pos_ < text_.size())
        advance();
    while (pos_ < text_.size() && !at(end)) {
        contents += text_[pos_];
        advance();
    }
    if (pos_ >= text_.size()) {
        error = "line " + std::to_string(opened) + ": a raw literal opens and never closes";
        return false;
    }
    pos_ += end.size();
    return true;
}

bool is_literal_prefix(std::string_view word)
{
    constexpr std::string_view prefixes[] = {"L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R"};
    return std::find(std::begin(prefixes), std::end(prefixes), word) != std::end(prefixes);
}

bool Lexer::run(std::vector<Token> &tokens, std::string &error)
{
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            advance();
            continue;
        }
        if (at("//")) {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                advance();
            continue;
        }
        if (at("/*")) {
            if (!skip_block_comment(error))
                return false;
            continue;
        }
        const bool starts_line = line_start_;
        line_start_ = false;
        if (c == '#' && starts_line) {
            if (!skip_directive(error))
                return false;
            continue;
        }
        const int line = line_;
        if (is_identifier_start(c)) {
            std::string word;
            while (pos_ < text_.size() && is_identifier_character(text_[pos_]))
                word += text_[pos_++];
            if ((peek() == '"' || peek() == '\'') && is_literal_prefix(word)) {
                std::string contents;
                const bool raw = word.back() == 'R' && peek() == '"';
                const Kind kind = peek() == '"' ? Kind::literal : Kind::character;
                if (!(raw ? raw_literal(contents, error) : quoted(peek(), contents, error)))
                    return false;
                tokens.push_back({kind, std::move(contents), line});
            } else {
                tokens.push_back({Kind::identifier, std::move(word), line});
            }
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))) != 0)) {
            std::string number;
            // Digits, letters, dots and digit separators, which would otherwise
            // open a character literal. An exponent's sign reads as punctuation,
            // which makes no call.
            while (pos_ < text_.size()) {
                const char d = text_[pos_];
                const bool separator = d == '\'' && is_identifier_character(peek(1));
                if (!is_identifier_character(d) && d != '.' && !separator)
                    break;
                number += d;
                ++pos_;
            }
            tokens.push_back({Kind::number, std::move(number), line});
            continue;
        }
        if (c == '"' || c == '\'') {
            std::string contents;
            if (!quoted(c, contents, error))
                return false;
            tokens.push_back({c == '"' ? Kind::literal : Kind::character, std::move(contents), line});
            continue;
        }
        std::string punctuation(1, c);
        for (std::string_view two : two_character_punctuation)
            if (at(two))
                punctuation = two;
        pos_ += punctuation.size();
        tokens.push_back({Kind::punctuation, std::move(punctuation), line});
    }
    return true;
}

bool is(const Token &token, std::string_view punctuation)
{
    return token.kind == Kind::punctuation && token.text == punctuation;
}

bool is_word(const Token &token, std::string_view word)
{
    return token.kind == Kind::identifier && token.text == word;
}

bool is_opening(const Token &token)
{
    return is(token, "(") || is(token, "[") || is(token, "{");
}

// For every bracket, the index of its partner; an error names the line of a
// bracket without one.
bool match_brackets(const std::vector<Token> &tokens, std::vector<size_t> &partner, std::string &error)
{
    partner.assign(tokens.size(), 0);
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        if (is_opening(token)) {
            open.push_back(i);
            continue;
        }
        const char *opening = is(token, ")") ? "(" : is(token, "]") ? "[" : is(token, "}") ? "{" : nullptr;
        if (opening == nullptr)
            continue;
        if (open.empty()) {
            error = "line " + std::to_string(token.line) + ": a '" + token.text + "' closes nothing";
            return false;
        }
        const Token &partner_token = tokens[open.back()];
        if (partner_token.text != opening) {
            error = "line " + std::to_string(token.line) + ": a '" + token.text + "' closes the '" +
                    partner_token.text + "' of line " + std::to_string(partner_token.line);
            return false;
        }
        partner[i] = open.back();
        partner[open.back()] = i;
        open.pop_back();
    }
    if (!open.empty()) {
        const Token &token = tokens[open.back()];
        error = "line " + std::to_string(token.line) + ": a '" + token.text + "' never closes";
        return false;
    }
    return true;
}

// Reads declarations and the code in them. A declaration's head is what
// stands since the last ';', '{' or '}' at its scope; a '{' after it opens a
// function's body, a scope (namespace, class, linkage) or anything else
// (an enumeration, an initializer), told apart by the head.
class Walker {
public:
    Walker(const std::vector<Token> &tokens, const std::vector<size_t> &partner, std::vector<Call> &calls)
        : t_(tokens), partner_(partner), calls_(calls)
    {
    }

    void scope(size_t begin, size_t end);

private:
    enum class Opens { body, scope, initializer, other };

    size_t skip_prefixes(size_t begin, size_t end) const;
    size_t depth_zero(size_t begin, size_t end, std::string_view punctuation) const;
    size_t initializer(size_t begin, size_t end) const;
    size_t parameters(size_t begin, size_t end, std::string &name) const;
    Opens opens(size_t head, size_t brace, std::string &name) const;
    bool is_introducer(size_t bracket) const;
    bool is_lambda_body(size_t brace) const;
    void code(size_t begin, size_t end, const std::string &function);
    void record_call(size_t name, const std::string &function);

    const std::vector<Token> &t_;
    const std::vector<size_t> &partner_;
    std::vector<Call> &calls_;
};

// Past what may open a head and holds parentheses that are no parameters:
// template parameter lists, attributes, linkage.
size_t Walker::skip_prefixes(size_t begin, size_t end) const
{
    size_t i = begin;
    while (i < end) {
        if (is_word(t_[i], "template") && i + 1 < end && is(t_[i + 1], "<")) {
            int depth = 0;
            for (++i; i < end; ++i) {
                if (is_opening(t_[i]))
                    i = partner_[i];
                else if (is(t_[i], "<"))
                    ++depth;
                else if (is(t_[i], ">") && --depth == 0)
                    break;
            }
            ++i;
        } else if (is(t_[i], "[") && i + 1 < end && is(t_[i + 1], "[")) {
            i = partner_[i] + 1;
        } else if (is_word(t_[i], "extern") && i + 1 < end && t_[i + 1].kind == Kind::literal) {
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

// The first `punctuation` in [begin, end) outside brackets and outside the
// parentheses of what is no parameter list; `end` if none.
size_t Walker::depth_zero(size_t begin, size_t end, std::string_view punctuation) const
{
    for (size_t i = begin; i < end; ++i) {
        if (is(t_[i], punctuation))
            return i;
        if (is_opening(t_[i]))
            i = partner_[i];
    }
    return end;
}

// The '=' that opens an initializer in [begin, end), not the one of an
// operator's name; `end` if none does.
size_t Walker::initializer(size_t begin, size_t end) const
{
    for (size_t at = depth_zero(begin, end, "="); at != end; at = depth_zero(at + 1, end, "="))
        if (at == begin || !is_word(t_[at - 1], "operator"))
            return at;
    return end;
}

bool is_grouping_word(const Token &token)
{
    // Words whose parentheses, before a function's parameters, are no
    // parameters: attributes, alignments, sizes, types, constraints.
    constexpr std::string_view words[] = {"__attribute__", "__attribute", "alignas", "alignof",
                                          "decltype",      "sizeof",      "requires"};
    return token.kind == Kind::identifier &&
           std::find(std::begin(words), std::end(words), token.text) != std::end(words);
}

// The parenthesis that opens a function's parameters in the head [begin,
// end), and the function's name as __func__ gives it; `end` if none does.
size_t Walker::parameters(size_t begin, size_t end, std::string &name) const
{
    for (size_t i = begin; i < end; ++i) {
        if (is(t_[i], "[") || is(t_[i], "{")) {
            i = partner_[i];
            continue;
        }
        if (!is(t_[i], "("))
            continue;
        if (i == begin || is_grouping_word(t_[i - 1])) {
            i = partner_[i];
            continue;
        }
        // operator() and the other operators: the name runs from "operator".
        for (size_t k = i; k-- > begin && i - k <= 3;) {
            if (!is_word(t_[k], "operator"))
                continue;
            name = "operator";
            size_t parameters_at = i;
            if (k + 1 == i && partner_[i] + 1 < end && is(t_[partner_[i] + 1], "(")) {
                name += "()";
                parameters_at = partner_[i] + 1;
            } else {
                for (size_t n = k + 1; n < i; ++n)
                    name += t_[n].text;
            }
            return parameters_at;
        }
        const Token &before = t_[i - 1];
        if (before.kind != Kind::identifier)
            return end;
        name = before.text;
        if (i - 1 > begin && is(t_[i - 2], "~"))
            name = "~" + name;
        return i;
    }
    return end;
}

Walker::Opens Walker::opens(size_t head, size_t brace, std::string &name) const
{
    const size_t first = skip_prefixes(head, brace);
    if (first == brace)
        return head < brace ? Opens::scope : Opens::other;  // extern "C" { or a bare block
    if (initializer(first, brace) != brace)
        return Opens::initializer;
    const Token &keyword = t_[first];
    if (is_word(keyword, "namespace"))
        return Opens::scope;
    if (is_word(keyword, "enum"))
        return Opens::other;
    const size_t open = parameters(first, brace, name);
    const bool class_key = is_word(keyword, "class") || is_word(keyword, "struct") ||
                           is_word(keyword, "union");
    if (open == brace)
        return class_key ? Opens::scope : Opens::other;
    // After the parameters, a constructor's member initializers may be
    // braces themselves: one after a member's name is no body.
    const size_t close = partner_[open];
    if (depth_zero(close + 1, brace, ":") != brace) {
        const Token &before = t_[brace - 1];
        if (before.kind == Kind::identifier || is(before, ">"))
            return Opens::initializer;
    }
    return Opens::body;
}

void Walker::scope(size_t begin, size_t end)
{
    size_t head = begin;
    for (size_t i = begin; i < end;) {
        const Token &token = t_[i];
        if (is(token, "(") || is(token, "[")) {
            i = partner_[i] + 1;
            continue;
        }
        if (is(token, ";")) {
            // What follows a declaration's '=' is code: calls, lambdas.
            const size_t first = skip_prefixes(head, i);
            if (const size_t assign = initializer(first, i); assign != i)
                code(assign + 1, i, {});
            head = ++i;
            continue;
        }
        if (!is(token, "{")) {
            ++i;
            continue;
        }
        std::string name;
        const size_t close = partner_[i];
        switch (opens(head, i, name)) {
        case Opens::body:
            code(i + 1, close, name);
            head = close + 1;
            break;
        case Opens::scope:
            scope(i + 1, close);
            head = close + 1;
            break;
        case Opens::initializer:  // a member's is passed over; any other is read at its ';'
            break;
        case Opens::other:
            code(i + 1, close, {});
            break;
        }
        i = close + 1;
    }
}

// A '[' that opens a lambda's captures rather than a subscript or an array
// declarator, which follow a name or a closing bracket.
bool Walker::is_introducer(size_t bracket) const
{
    if (bracket == 0)
        return true;
    const Token &before = t_[bracket - 1];
    if (is_word(before, "return") || is_word(before, "co_return") || is_word(before, "case"))
        return true;
    return before.kind != Kind::identifier && before.kind != Kind::number && before.kind != Kind::literal &&
           !is(before, ")") && !is(before, "]");
}

// A '{' that opens a lambda's body: after its captures, or after the
// parameter list, specifiers and trailing return type that follow them.
bool Walker::is_lambda_body(size_t brace) const
{
    size_t i = brace;
    while (i-- > 0) {
        const Token &token = t_[i];
        if (is(token, "]"))
            return is_introducer(partner_[i]);
        if (is(token, ")")) {
            const size_t open = partner_[i];
            return open > 0 && is(t_[open - 1], "]") && is_introducer(partner_[open - 1]);
        }
        // mutable, noexcept, constexpr, -> and its return type.
        if (token.kind != Kind::identifier && !is(token, "->") && !is(token, "::") && !is(token, "*") &&
            !is(token, "&") && !is(token, "<") && !is(token, ">") && !is(token, ","))
            return false;
    }
    return false;
}

void Walker::code(size_t begin, size_t end, const std::string &function)
{
    for (size_t i = begin; i < end; ++i) {
        if (t_[i].kind == Kind::identifier && i + 1 < end && is(t_[i + 1], "(")) {
            record_call(i, function);
        } else if (is(t_[i], "{") && is_lambda_body(i)) {
            code(i + 1, partner_[i], "operator()");
            i = partner_[i];
        }
    }
}

void Walker::record_call(size_t name, const std::string &function)
{
    const size_t open = name + 1;
    const size_t close = partner_[open];
    Call call{t_[name].text, t_[name].line, t_[close].line, {}, function};
    bool joining = false;
    for (size_t i = open + 1; i < close; ++i) {
        const Token &token = t_[i];
        if (token.kind == Kind::literal) {
            if (!joining)
                call.literals.emplace_back();
            call.literals.back() += token.text;
            joining = true;
            continue;
        }
        joining = false;
        if (is_opening(token))
            i = partner_[i];
    }
    calls_.push_back(std::move(call));
}

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

Index::Index(std::string name, std::string_view text) : name_(std::move(name))
{
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);)
        lines_.push_back(line);
    std::vector<Token> tokens;
    std::vector<size_t> partner;
    std::string error;
    if (!Lexer(text).run(tokens, error) || !match_brackets(tokens, partner, error)) {
        error_ = name_ + ": " + error;
        return;
    }
    Walker(tokens, partner, calls_).scope(0, tokens.size());
}

Index Index::read(const std::string &path)
{
    std::ifstream file(path);
    if (!file.is_open()) {
        Index unread(path, {});
        unread.error_ = path + ": cannot be read";
        return unread;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Index(path, text.str());
}

std::string Index::where(int line) const
{
    if (line < 1 || static_cast<size_t>(line) > lines_.size())
        return name_ + " has no line " + std::to_string(line);
    return name_ + ":" + std::to_string(line) + " (" + trimmed(lines_[static_cast<size_t>(line) - 1]) + ")";
}

Attribution Index::call_at(int line, std::initializer_list<std::string_view> callees) const
{
    Attribution found;
    if (!error_.empty()) {
        found.why = error_;
        return found;
    }
    for (const Call &call : calls_)
        if (call.first_line <= line && line <= call.last_line &&
            std::find(callees.begin(), callees.end(), call.callee) != callees.end())
            found.call = &call;
    if (found.call == nullptr) {
        std::string names;
        for (std::string_view callee : callees)
            names += (names.empty() ? "" : " or ") + std::string(callee);
        found.why = where(line) + ": in no call of " + names;
    }
    return found;
}

}  // namespace standin::source
