// The contract's tag checks: the statement lines a tag may name, found in a
// source by a text only that statement holds, and the breaches of tags
// planted beside the module's own, each naming a wrong line or function.
#include "host/clogger.h"
#include "host/slab.h"
#include "module_host.h"
#include "statement_lines.h"

namespace {

using standin::source::find_statement;

struct Found {
    const char *label;
    const char *source;
    const char *unique;
    int first;
    int last;
    const char *opening;
    const char *error;
};

const Found found[] = {
    {"one line", "void f()\n{\n    g();\n    LOG(x, \"a\");\n}\n", "\"a\"", 4, 4, "LOG(x, \"a\");", ""},
    {"arguments wrapped after the callee", "{\n    LOG(x,\n        \"a\",\n        y);\n}\n", "\"a\"", 2, 4,
     "LOG(x,", ""},
    {"arguments wrapped after the text", "    LOG(x, \"a\",\n        y);\n", "\"a\"", 1, 2, "LOG(x, \"a\",",
     ""},
    {"under an if, which is not the statement", "    if (y)\n        LOG(x, \"a\");\n", "\"a\"", 2, 2,
     "LOG(x, \"a\");", ""},
    {"a comment after the end", "    LOG(x, \"a\");  // why\n    g();\n", "\"a\"", 1, 1,
     "LOG(x, \"a\");  // why", ""},
    {"no line holds the text", "    LOG(x, \"a\");\n", "\"b\"", 0, 0, "", "no line holds `\"b\"`"},
    {"two lines hold it", "LOG(\"a\");\nLOG(\"a\");\n", "\"a\"", 0, 0, "", "lines 1 and 2 both hold `\"a\"`"},
    {"a statement that names no callee", "    LOG(x);\n    const char *t = \"a\";\n", "\"a\"", 0, 0, "",
     "line 2 holds `\"a\"` in no statement that names LOG"},
    {"the callee of the statement before", "    LOG(x);\n    g(y,\n      \"a\");\n", "\"a\"", 0, 0, "",
     "line 3 holds `\"a\"` in no statement that names LOG"},
    {"a statement that never ends", "    LOG(x, \"a\"\n", "\"a\"", 0, 0, "",
     "the statement of line 1 never ends"},
};

TEST(StatementLines, AreTheLinesOfTheOneStatementThatHoldsTheText)
{
    for (const auto &row : found) {
        SCOPED_TRACE(row.label);
        const auto lines = find_statement(row.source, row.unique, "LOG");
        EXPECT_EQ(lines.error, row.error);
        EXPECT_EQ(lines.first, row.first);
        EXPECT_EQ(lines.last, row.last);
        EXPECT_EQ(lines.opening, row.opening);
    }
}

// The module's own records, whose tags hold, for planting wrong ones beside.
struct Real {
    standin::LogEntry not_set;  // zicmd_execute_command's one message
    // The data-ready callback's two messages, the second under an if.
    standin::LogEntry received;
    standin::LogEntry unknown;
    standin::SlabCall name_copy;
    standin::SlabCall value_copy;
    standin::SlabCall release;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// `real` logged again, with its tags naming `line` and `function`.
void relog(const standin::LogEntry &real, int line, const std::string &function)
{
    const auto logger = real.level == standin::Level::info ? clogger__info : clogger__err;
    const bool takes_text = real.format.find("%s", real.format.find("(): ")) != std::string::npos;
    if (takes_text)
        logger(0, real.file.c_str(), function.c_str(), line, real.format.c_str(), real.file.c_str(), line,
               function.c_str(), "x");
    else
        logger(0, real.file.c_str(), function.c_str(), line, real.format.c_str(), real.file.c_str(), line,
               function.c_str());
}
#pragma GCC diagnostic pop

void copy_tagged(const char *text, const std::string &file, int line, const Real &real)
{
    slab_cbcontext_free(slab_dstrdup(text, file.c_str(), line), real.release.file.c_str(), real.release.line);
}

std::string log_breach(int line, const std::string &function, const std::string &message)
{
    return "log line \"[src/pelnor-plugin/mesh_plugin:" + std::to_string(line) + "] " + function +
           "(): " + message + "\": ";
}

std::string at(int line)
{
    return std::string(MESH_PLUGIN_SOURCE) + ":" + std::to_string(line) + " (";
}

struct Planted {
    const char *fault;
    void (*plant)(const Real &);
    std::string (*breach)(const Real &);  // what the one breach opens with
};

const Planted planted[] = {
    {"a log line tagged with the line after its statement",
     [](const Real &real) { relog(real.not_set, real.not_set.line + 1, real.not_set.function); },
     [](const Real &real) {
         return log_breach(real.not_set.line + 1, real.not_set.function, "Pelnor IPC endpoint is not set") +
                "tagged with line " + std::to_string(real.not_set.line + 1) +
                ", not its statement's: " + at(real.not_set.line);
     }},
    {"a log line tagged with the line before its statement, the if that guards it",
     [](const Real &real) { relog(real.unknown, real.unknown.line - 1, real.unknown.function); },
     [](const Real &real) {
         return log_breach(real.unknown.line - 1, real.unknown.function,
                           "Received unknown loop prevention state \"x\"") +
                "tagged with line " + std::to_string(real.unknown.line - 1) +
                ", not its statement's: " + at(real.unknown.line);
     }},
    {"a log line tagged with another message's statement",
     [](const Real &real) { relog(real.unknown, real.received.line, real.unknown.function); },
     [](const Real &real) {
         return log_breach(real.received.line, real.unknown.function,
                           "Received unknown loop prevention state \"x\"") +
                "tagged with line " + std::to_string(real.received.line) +
                ", not its statement's: " + at(real.unknown.line);
     }},
    {"a log line tagged with another function",
     [](const Real &real) { relog(real.received, real.received.line, "set_loop_prevention_state"); },
     [](const Real &real) {
         return log_breach(real.received.line, "set_loop_prevention_state", "Received line \"x\"") +
                "tagged with function set_loop_prevention_state, not " + real.received.function +
                ", which logs it";
     }},
    {"a value text tagged with getName's copy",
     [](const Real &real) { copy_tagged("0", real.name_copy.file, real.name_copy.line, real); },
     [](const Real &real) {
         return "slab_dstrdup tagged " + real.name_copy.file + ":" + std::to_string(real.name_copy.line) +
                ", not its call in getValue: " + at(real.value_copy.line);
     }},
    {"a name tagged with getValue's copy",
     [](const Real &real) {
         copy_tagged("capture_topology_trace_is_running", real.value_copy.file, real.value_copy.line, real);
     },
     [](const Real &real) {
         return "slab_dstrdup tagged " + real.value_copy.file + ":" + std::to_string(real.value_copy.line) +
                ", not its call in getName: " + at(real.name_copy.line);
     }},
    {"a copy tagged with the release's line",
     [](const Real &real) { copy_tagged("2", real.release.file, real.release.line, real); },
     [](const Real &real) {
         return "slab_dstrdup tagged " + real.release.file + ":" + std::to_string(real.release.line) +
                ", not its call in getValue: " + at(real.value_copy.line);
     }},
    {"a copy tagged with another file",
     [](const Real &real) { copy_tagged("1", "src/pelnor-plugin/other", real.value_copy.line, real); },
     [](const Real &real) {
         return "slab_dstrdup tagged src/pelnor-plugin/other:" + std::to_string(real.value_copy.line) +
                ", not its call in getValue: another file";
     }},
    {"a release tagged with a copy's line",
     [](const Real &real) {
         slab_cbcontext_free(slab_dstrdup("0", real.value_copy.file.c_str(), real.value_copy.line),
                             real.release.file.c_str(), real.value_copy.line);
     },
     [](const Real &real) {
         return "slab_cbcontext_free tagged " + real.release.file + ":" +
                std::to_string(real.value_copy.line) +
                ", not its call in freeString: " + at(real.release.line);
     }},
};

class ContractTags : public ModuleTest {
public:
    // The module's logs, one of each copy and a release.
    Real record_real()
    {
        EXPECT_EQ(name(2), "capture_topology_trace_is_running");
        EXPECT_EQ(value(2), "0");
        standin::set_ipc_present(false);
        EXPECT_EQ(value(1), "0");
        standin::set_ipc_present(true);
        EXPECT_EQ(value(1), "0");
        reply("x");
        const auto logs = standin::logs();
        const auto copies = standin::copies();
        EXPECT_EQ(logs.size(), 3u);
        EXPECT_GE(copies.size(), 2u);
        if (logs.size() != 3 || copies.size() < 2)
            return {};
        return {logs[0], logs[1], logs[2], copies[0], copies[1], standin::releases().at(0)};
    }
};

TEST_F(ContractTags, ATagNamingAnotherLineFunctionOrCopyIsABreach)
{
    const Real real = record_real();
    ASSERT_EQ(contract_.breaches(), std::vector<std::string>{});
    for (const auto &row : planted) {
        SCOPED_TRACE(row.fault);
        row.plant(real);
        const std::vector<std::string> breaches = contract_.breaches();
        if (breaches.size() != 1) {
            ADD_FAILURE() << "not one breach: " << testing::PrintToString(breaches);
            continue;
        }
        const std::string opening = row.breach(real);
        EXPECT_EQ(breaches[0].substr(0, opening.size()), opening);
    }
}

}  // namespace
