// The lines of one statement of a source, found by a text that no other
// place in the source holds: what a tag of the statement may name.
#ifndef HOST_STANDIN_STATEMENT_LINES_H
#define HOST_STANDIN_STATEMENT_LINES_H

#include <string>
#include <string_view>

namespace standin::source {

// 1-based; `error` is empty when the statement was found.
struct StatementLines {
    int first = 0;
    int last = 0;
    std::string opening;  // the first line, without its indentation
    std::string error;
};

// The statement of `source` that holds `unique`, which must stand on one
// line and nowhere else: it opens on the nearest line at or before that one
// that names `callee` (a call may wrap its arguments onto later lines), with
// no statement's end between, and closes on the first line from there on
// that ends in ';'.
StatementLines find_statement(std::string_view source, std::string_view unique, std::string_view callee);

}  // namespace standin::source

#endif
