#include "statement_lines.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace standin::source {

namespace {

// The line's code without a trailing comment or blanks.
std::string_view code_of(std::string_view line)
{
    line = line.substr(0, line.find("//"));
    const size_t end = line.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

bool ends_with_one_of(std::string_view code, std::string_view endings)
{
    return !code.empty() && endings.find(code.back()) != std::string_view::npos;
}

}  // namespace

StatementLines find_statement(std::string_view source, std::string_view unique, std::string_view callee)
{
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < source.size();) {
        const size_t end = std::min(source.find('\n', start), source.size());
        lines.push_back(source.substr(start, end - start));
        start = end + 1;
    }
    const auto line_at = [&](size_t offset) {
        return 1 + static_cast<int>(std::count(source.begin(), source.begin() + offset, '\n'));
    };
    const auto failed = [](std::string why) { return StatementLines{0, 0, {}, std::move(why)}; };
    const std::string quoted = std::string("`").append(unique).append("`");
    const size_t found = source.find(unique);
    if (found == std::string_view::npos)
        return failed("no line holds " + quoted);
    const int line = line_at(found);
    if (const size_t again = source.find(unique, found + 1); again != std::string_view::npos)
        return failed("lines " + std::to_string(line) + " and " + std::to_string(line_at(again)) +
                      " both hold " + quoted);
    const auto text = [&](int number) { return lines[static_cast<size_t>(number - 1)]; };

    int first = line;
    while (text(first).find(callee) == std::string_view::npos) {
        if (first == 1 || ends_with_one_of(code_of(text(first - 1)), ";{}"))
            return failed("line " + std::to_string(line) + " holds " + quoted +
                          " in no statement that names " + std::string(callee));
        --first;
    }
    for (int last = line; last <= static_cast<int>(lines.size()); ++last)
        if (ends_with_one_of(code_of(text(last)), ";"))
            return {first, last, std::string(text(first).substr(text(first).find_first_not_of(" \t"))), {}};
    return failed("the statement of line " + std::to_string(line) + " never ends");
}

}  // namespace standin::source
