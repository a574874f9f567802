#include "module_host.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

constexpr char source_path[] = "src/pelnor-plugin/mesh_plugin";
const std::vector<std::string> known_formats = {
    "[%s:%d] %s(): Cached loop prevention state changed to %s",
    "[%s:%d] %s(): Pelnor IPC endpoint is not set",
    "[%s:%d] %s(): LoopPreventionState::UNKNOWN is not allowed",
    "[%s:%d] %s(): Received line \"%s\"",
    "[%s:%d] %s(): Received unknown loop prevention state \"%s\"",
};

// The module's source, to tell whether a tag's line is the statement it claims.
const std::vector<std::string> &source_lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> read;
        std::ifstream file(MESH_PLUGIN_SOURCE);
        for (std::string line; std::getline(file, line);)
            read.push_back(line);
        return read;
    }();
    return lines;
}

bool source_line_has(int line, const std::string &what)
{
    const auto &lines = source_lines();
    return line >= 1 && static_cast<size_t>(line) <= lines.size() &&
           lines[static_cast<size_t>(line) - 1].find(what) != std::string::npos;
}

}  // namespace

LoadedModule::LoadedModule()
{
    char path[] = "/tmp/mesh_plugin_test_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        ADD_FAILURE() << "mkstemp failed";
    close(fd);
    std::filesystem::copy_file(MESH_PLUGIN_PATH, path,
                               std::filesystem::copy_options::overwrite_existing);
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    unlink(path);
    if (handle_ == nullptr) {
        ADD_FAILURE() << "dlopen: " << dlerror();
        return;
    }
    register_ = reinterpret_cast<MeshPlugin_Register_fn *>(dlsym(handle_, "MeshPlugin_Register"));
    if (register_ == nullptr)
        ADD_FAILURE() << "dlsym: " << dlerror();
}

LoadedModule::~LoadedModule()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

void PrintTo(const Message &message, std::ostream *out)
{
    *out << (message.level == standin::Level::info ? "info " : "error ") << message.function
         << "(): " << message.body;
}

Message info(std::string function, std::string body)
{
    return {standin::Level::info, std::move(function), std::move(body)};
}

Message error(std::string function, std::string body)
{
    return {standin::Level::error, std::move(function), std::move(body)};
}

void *id_pointer(uintptr_t id)
{
    return reinterpret_cast<void *>(id);
}

void ModuleTest::SetUp()
{
    standin::reset();
    ASSERT_NE(module_.register_fn(), nullptr);
    ASSERT_EQ(module_.register_fn()(&ops_), 0);
}

void ModuleTest::TearDown()
{
    // Checks messages() and sent() make on every line and command.
    logs_mark_ = commands_mark_ = 0;
    messages();
    sent();
    EXPECT_EQ(standin::faults(), std::vector<std::string>{});
    EXPECT_EQ(standin::live_strings(), 0) << "host strings handed out and never released";
    for (const auto &copy : standin::copies()) {
        EXPECT_EQ(copy.file, source_path);
        EXPECT_TRUE(source_line_has(copy.line, "slab_dstrdup(")) << "copy tagged line " << copy.line;
    }
    for (const auto &release : standin::releases()) {
        EXPECT_EQ(release.file, source_path);
        EXPECT_TRUE(source_line_has(release.line, "slab_cbcontext_free("))
            << "release tagged line " << release.line;
    }
    standin::reset();
}

std::vector<Message> ModuleTest::messages() const
{
    std::vector<Message> split;
    auto logs = standin::logs();
    for (size_t i = logs_mark_; i < logs.size(); ++i) {
        const auto &entry = logs[i];
        EXPECT_EQ(entry.context, 0);
        EXPECT_EQ(entry.file, source_path);
        EXPECT_TRUE(source_line_has(entry.line, "MESH_LOG"))
            << "log tagged line " << entry.line << ": " << entry.text;
        EXPECT_NE(std::find(known_formats.begin(), known_formats.end(), entry.format),
                  known_formats.end())
            << "format: " << entry.format;
        std::string prefix = "[" + entry.file + ":" + std::to_string(entry.line) + "] " +
                             entry.function + "(): ";
        EXPECT_EQ(entry.text.rfind(prefix, 0), 0u) << entry.text;
        split.push_back({entry.level, entry.function, entry.text.substr(prefix.size())});
    }
    return split;
}

std::vector<std::string> ModuleTest::sent() const
{
    std::vector<std::string> texts;
    auto commands = standin::commands();
    for (size_t i = commands_mark_; i < commands.size(); ++i) {
        const auto &command = commands[i];
        EXPECT_EQ(command.ipc, standin::ipc_handle());
        EXPECT_EQ(command.endpoint, "meshd");
        EXPECT_EQ(command.reserved_a, 0);
        EXPECT_EQ(command.reserved_b, 0);
        EXPECT_EQ(command.reserved_c, 0);
        EXPECT_NE(command.failed, nullptr);
        EXPECT_NE(command.data_ready, nullptr);
        EXPECT_NE(command.context, nullptr);
        EXPECT_EQ(command.context, commands.front().context) << "one module object";
        texts.push_back(command.text);
    }
    return texts;
}

void ModuleTest::mark()
{
    logs_mark_ = standin::logs().size();
    commands_mark_ = standin::commands().size();
}

std::string ModuleTest::take(char *text)
{
    if (text == nullptr)
        return "<null>";
    std::string copy = text;
    ops_.freeString(host_, text);
    return copy;
}

std::string ModuleTest::fetch(TextOperation *operation, uintptr_t id)
{
    char *text = nullptr;
    EXPECT_EQ(operation(host_, id_pointer(id), &text), 0);
    return take(text);
}

std::string ModuleTest::value(uintptr_t id)
{
    return fetch(ops_.getValue, id);
}

std::string ModuleTest::name(uintptr_t id)
{
    return fetch(ops_.getName, id);
}

standin::Delivery ModuleTest::reply(const std::string &line)
{
    auto commands = standin::commands();
    if (commands.empty()) {
        ADD_FAILURE() << "no command to answer";
        return {};
    }
    return standin::deliver_line(commands.back(), line);
}
