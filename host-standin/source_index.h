// The calls in a C++ source and the functions they are in, read from the
// source's tokens, so that a tag's line can be told apart from any other:
// which call of a given function it lies in, and which function's body
// holds that call. Layout does not matter (line breaks, blanks, where a
// signature wraps, a literal written in pieces), nor does where a function
// is defined (at namespace scope, inside a class, as a lambda). Comments,
// literals and preprocessor directives, macro definitions included, hold no
// call.
#ifndef HOST_STANDIN_SOURCE_INDEX_H
#define HOST_STANDIN_SOURCE_INDEX_H

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace standin::source {

// A call: an identifier followed by a parenthesis, in a function's body or
// in the initializer of a declaration ("= ..."); not in a constructor's
// member initializers or a default argument.
struct Call {
    std::string callee;
    int first_line;  // 1-based: where the callee's name stands
    int last_line;   // where its closing parenthesis stands
    // The string literals among its own arguments, each as the compiler
    // joins and unescapes it: "a" "b\"" is ab".
    std::vector<std::string> literals;
    // The function whose body holds it, as __func__ names it: "operator()"
    // for a lambda; empty outside any function.
    std::string function;
};

// A call that a line lies in, or why there is none.
struct Attribution {
    const Call *call = nullptr;
    std::string why;  // when there is none: names the line and the reason
};

class Index {
public:
    // The source text under `name`, the name failures give it.
    Index(std::string name, std::string_view text);
    // The file at `path`; one that cannot be read is an index with an error.
    static Index read(const std::string &path);

    // Why the source could not be read or made no sense (a brace that
    // closes nothing, an open comment); empty when it was read whole.
    const std::string &error() const { return error_; }
    const std::vector<Call> &calls() const { return calls_; }

    // The call of one of `callees` that 1-based line `line` lies in, the
    // last to open if several do (the innermost, if they nest): a call spans
    // the lines from its callee's name to its closing parenthesis.
    Attribution call_at(int line, std::initializer_list<std::string_view> callees) const;

    // The line as a failure names it: the file, the number and the text.
    std::string where(int line) const;

private:
    std::string name_;
    std::vector<std::string> lines_;
    std::vector<Call> calls_;
    std::string error_;
};

}  // namespace standin::source

#endif
