// The reading of a C++ source that the contract tells a tag's line by: a
// fixture source in the layouts a formatter or an editor may give the
// module, sources that make no sense, and the contract's breach texts.
#include <fstream>

#include "host/slab.h"
#include "module_host.h"
#include "source_index.h"

namespace {

using standin::source::Index;

const Index &fixture()
{
    // Read once, on first use, and shared by the tests. Lookups therefore point into the same
    // index, which lets a test compare two call pointers for identity.
    static const Index index = Index::read(SOURCE_INDEX_FIXTURE);
    return index;
}

// The 1-based line of the fixture that ends in "// @NAME"; 0 if none does.
int line_of(const std::string &marker)
{
    std::ifstream file(SOURCE_INDEX_FIXTURE);
    int number = 0;
    for (std::string text; std::getline(file, text);) {
        ++number;
        // The tag must end the line, so a space after the marker would hide it. Because "// @" is
        // part of the match, looking for "member" does not find a marker such as "other-member".
        const std::string tag = "// @" + marker;
        if (text.size() >= tag.size() && text.compare(text.size() - tag.size(), tag.size(), tag) == 0)
            return number;
    }
    ADD_FAILURE() << "no line of the fixture is marked " << marker;
    return 0;
}

TEST(SourceIndex, ReadsTheFixtureWhole)
{
    EXPECT_EQ(fixture().error(), "");
}

// Copying an initializer_list does not copy its elements, so the table rows below refer to the
// arrays of these two lists. These must live as long as the tables do, which namespace scope gives
// them.
const std::initializer_list<std::string_view> logging = {"MESH_LOG", "MESH_LOG_TEXT"};
const std::initializer_list<std::string_view> copying = {"slab_dstrdup"};

// One lookup and its expected result: marker and callees are the question, the other fields the
// answer. The literals are compared by value after escapes are resolved, so "AA\a" stands for
// three characters, the last one a bell.
struct Attributed {
    const char *marker;
    std::initializer_list<std::string_view> callees;
    const char *callee;
    const char *function;  // empty: outside any function
    std::vector<std::string> literals;
};

// Functions are expected by their bare name, without class or namespace. A call inside a lambda
// belongs to "operator()", while the calls around that lambda belong to "with_a_lambda".
const Attributed attributed[] = {
    {"margin", logging, "MESH_LOG", "at_the_margin", {"one line"}},
    {"indented", logging, "MESH_LOG", "indented_helper", {"indented"}},
    {"wrapped-argument", copying, "slab_dstrdup", "wrapped_signature", {}},
    {"spanning-first", logging, "MESH_LOG_TEXT", "qualified", {"Received unknown state \"%s\""}},
    {"spanning-last", logging, "MESH_LOG_TEXT", "qualified", {"Received unknown state \"%s\""}},
    {"constructor", logging, "MESH_LOG", "Holder", {"constructed"}},
    {"member", logging, "MESH_LOG", "helper", {"from a member"}},
    {"operator", logging, "MESH_LOG", "operator==", {"compared"}},
    {"assignment", logging, "MESH_LOG", "operator=", {"assigned"}},
    {"lambda", logging, "MESH_LOG_TEXT", "operator()", {"%s"}},
    {"after-raw", {"log"}, "log", "with_a_lambda", {"raw { text ( with brackets"}},
    // The innermost of nested calls, unless only the outer one is asked for.
    {"nested", logging, "MESH_LOG", "with_a_lambda", {"nested"}},
    {"nested", {"MESH_LOG_TEXT"}, "MESH_LOG_TEXT", "with_a_lambda", {"%s"}},
    {"namespace-scope", copying, "slab_dstrdup", "", {"copied"}},
    {"escapes", logging, "MESH_LOG", "with_a_lambda", {"AA\a"}},
    {"sized", logging, "MESH_LOG", "sized", {"sized"}},
};

TEST(SourceIndex, TellsTheCallALineIsInAndItsFunction)
{
    for (const auto &row : attributed) {
        // The callee is part of the trace because the marker alone does not identify a row:
        // "nested" occurs twice with different callees.
        SCOPED_TRACE(std::string(row.marker) + ", asked for " + row.callee);
        const auto found = fixture().call_at(line_of(row.marker), row.callees);
        // The checks below dereference the pointer, so a failed lookup has to end the test here.
        // The rows after it are then not tried.
        ASSERT_NE(found.call, nullptr) << found.why;
        EXPECT_EQ(found.call->callee, row.callee);
        EXPECT_EQ(found.call->function, row.function);
        EXPECT_EQ(found.call->literals, row.literals);
    }
}

TEST(SourceIndex, ACallSpansTheLinesOfItsParentheses)
{
    const auto first = fixture().call_at(line_of("spanning-first"), logging);
    const auto last = fixture().call_at(line_of("spanning-last"), logging);
    ASSERT_NE(first.call, nullptr);
    // This compares addresses, not contents: both lines must lead to the same call object. It also
    // covers a null last.call, which would differ from the first pointer, already known not to be
    // null.
    EXPECT_EQ(first.call, last.call);
    EXPECT_EQ(first.call->first_line, line_of("spanning-first"));
    EXPECT_EQ(first.call->last_line, line_of("spanning-last"));
}

struct Unattributed {
    const char *marker;
    std::initializer_list<std::string_view> callees;
    // The callees asked for, in the order given and joined by " or ", as the explanation spells
    // them. A single callee stands alone, as in the "macro-body" row.
    const char *names;
};

// Directives, comments and literals hold no call.
const Unattributed unattributed[] = {
    {"macro-body", {"logger"}, "logger"},
    {"local-macro", logging, "MESH_LOG or MESH_LOG_TEXT"},
    {"block-comment", logging, "MESH_LOG or MESH_LOG_TEXT"},
    {"line-comment", logging, "MESH_LOG or MESH_LOG_TEXT"},
    {"literal", logging, "MESH_LOG or MESH_LOG_TEXT"},
    {"no-call", {"MESH_LOG", "slab_dstrdup"}, "MESH_LOG or slab_dstrdup"},
};

TEST(SourceIndex, ALineInNoCallIsNamedWithWhy)
{
    for (const auto &row : unattributed) {
        SCOPED_TRACE(row.marker);
        const int line = line_of(row.marker);
        const auto found = fixture().call_at(line, row.callees);
        EXPECT_EQ(found.call, nullptr);
        EXPECT_EQ(found.why, fixture().where(line) + ": in no call of " + row.names);
    }
    // The file, the line's number and its text without the indentation.
    const int line = line_of("no-call");
    EXPECT_EQ(fixture().where(line), std::string(SOURCE_INDEX_FIXTURE) + ":" + std::to_string(line) +
                                         " (ops->trailer = 1;  // @no-call)");
    EXPECT_EQ(fixture().call_at(100000, logging).why,
              std::string(SOURCE_INDEX_FIXTURE) +
                  " has no line 100000: in no call of MESH_LOG or MESH_LOG_TEXT");
}

struct Broken {
    const char *label;
    const char *text;
    // The message without its "broken.cpp: " prefix, which the test adds from the name it gives
    // the index.
    const char *error;
};

const Broken broken[] = {
    {"brace never closed", "void f()\n{\n", "line 2: a '{' never closes"},
    {"brace closing nothing", "void f() {}\n}\n", "line 2: a '}' closes nothing"},
    {"crossed brackets", "int f(\n]\n", "line 2: a ']' closes the '(' of line 1"},
    {"comment never closed", "int a;\n/* open\n", "line 2: a comment opens and never closes"},
    {"comment never closed in a directive", "#define X /* open\nvoid f() { g(); }\n",
     "line 1: a comment opens and never closes"},
    {"literal open at the line's end", "const char *t = \"open\n;\n",
     "line 1: a literal opens and does not close on its line"},
};

TEST(SourceIndex, ASourceThatMakesNoSenseNamesTheLineAndWhy)
{
    for (const auto &row : broken) {
        SCOPED_TRACE(row.label);
        const Index index("broken.cpp", row.text);
        EXPECT_EQ(index.error(), std::string("broken.cpp: ") + row.error);
        // An error leaves no partial result. The row with the unclosed comment in a directive
        // shows this, since its second line holds a call of g() that must not be listed.
        EXPECT_TRUE(index.calls().empty());
        // A lookup in a broken source gives the reading error as its reason, not "in no call of",
        // so the real cause reaches whoever prints it.
        EXPECT_EQ(index.call_at(1, logging).why, index.error());
    }
    EXPECT_EQ(Index::read("/nonexistent/module.cpp").error(), "/nonexistent/module.cpp: cannot be read");
}

// The contract's texts for a host copy whose tag names the wrong line: the
// source line, and why it is not the copy's.
class ContractTags : public ModuleTest {};

TEST_F(ContractTags, ABreachNamesTheSourceLineAndWhy)
{
    EXPECT_EQ(name(1), "loop_prevention_state");
    const standin::SlabCall name_copy = standin::copies().at(0);
    const standin::SlabCall release = standin::releases().at(0);
    // The record has to be clean at this point, so that the breaches compared at the end can come
    // only from the calls made by the loop.
    ASSERT_TRUE(contract_.breaches().empty());
    const Index &module = standin::contract::module_source();

    // A value text tagged with getName's copy, then with freeString's release.
    for (const int line : {name_copy.line, release.line})
        slab_cbcontext_free(slab_dstrdup("0", name_copy.file.c_str(), line), release.file.c_str(),
                            release.line);
    // Both breaches expect getValue although only a name was fetched, so the expected function
    // follows from the copied text "0", not from the tag. The reasons differ: the first line is a
    // slab_dstrdup call in another function, the second is in no such call. The releases carry
    // their genuine tag and add no breach, and they leave no string live for TearDown to find.
    const std::string tag = "slab_dstrdup tagged " + name_copy.file + ":";
    EXPECT_EQ(contract_.breaches(),
              (std::vector<std::string>{
                  tag + std::to_string(name_copy.line) +
                      ", not its call in getValue: " + module.where(name_copy.line) + " is in getName()",
                  tag + std::to_string(release.line) + ", not its call in getValue: " +
                      module.where(release.line) + ": in no call of slab_dstrdup",
              }));
}

}  // namespace
