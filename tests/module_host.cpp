#include "module_host.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "module_loader.h"

LoadedModule::LoadedModule(UIMod_Ops &ops)
{
    char path[] = "/tmp/mesh_plugin_test_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        ADD_FAILURE() << "mkstemp failed";
    close(fd);
    // mkstemp has already created the file, so without overwrite_existing the copy would fail
    // because its target exists.
    std::filesystem::copy_file(MESH_PLUGIN_PATH, path, std::filesystem::copy_options::overwrite_existing);
    std::string error;
    handle_ = module_loader::load(path, ops, error);
    // A loaded library stays mapped after its name is gone, so the copy can be removed here,
    // before the branch, and is not left in /tmp when loading fails.
    unlink(path);
    if (handle_ == nullptr) {
        ADD_FAILURE() << error;
        return;
    }
    register_ = reinterpret_cast<MeshPlugin_Register_fn *>(dlsym(handle_, "MeshPlugin_Register"));
}

LoadedModule::~LoadedModule()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

Message info(std::string function, std::string body)
{
    return {standin::Level::info, std::move(function), std::move(body)};
}

Message error(std::string function, std::string body)
{
    return {standin::Level::error, std::move(function), std::move(body)};
}

void standin::PrintTo(const HostCall &call, std::ostream *out)
{
    *out << call.function << "(" << (call.argument.empty() ? "" : testing::PrintToString(call.argument))
         << ")";
}

HostCall ipc_lookup()
{
    return {"message_if_get_zaripc", {}};
}

HostCall dispatch(const std::string &command)
{
    return {"zicmd_docommand", command};
}

HostCall getline_call()
{
    return {"csock_getline", {}};
}

HostCall close_call()
{
    return {"csock_close", {}};
}

HostCall logged(const Message &message)
{
    return {message.level == standin::Level::info ? "clogger__info" : "clogger__err",
            message.function + "(): " + message.body};
}

HostCall copy(const std::string &text)
{
    return {"slab_dstrdup", text};
}

HostCall release()
{
    return {"slab_cbcontext_free", {}};
}

HostCall pidfile_read_call()
{
    return {"pidfile_read", "/var/run/capture_topology_trace.pid"};
}

void *id_pointer(uintptr_t id)
{
    return reinterpret_cast<void *>(id);
}

char *unreadable_text()
{
    return static_cast<char *>(standin::unreadable());
}

std::vector<uintptr_t> ids_matching_only_in_low_32_bits()
{
    if (sizeof(uintptr_t) <= 4)
        return {};
    return {static_cast<uintptr_t>(UINT64_C(0x100000001)), static_cast<uintptr_t>(UINT64_C(0x100000002))};
}

void ModuleTest::SetUp()
{
    standin::reset();
    ASSERT_NE(module_.register_fn(), nullptr) << "the module did not load";
}

void ModuleTest::TearDown()
{
    EXPECT_EQ(contract_.breaches(), std::vector<std::string>{});
    EXPECT_EQ(standin::live_strings(), 0) << "host strings handed out and never released";
    standin::reset();
}

std::vector<HostCall> ModuleTest::calls() const
{
    std::vector<HostCall> since = standin::calls(calls_mark_);
    for (auto &call : since) {
        // A tag is cut only from a clogger__ call whose text starts with '[' and has a "] " later:
        // "[a.cpp:7] f(): x" becomes "f(): x". Other arguments stay as they are, brackets
        // included.
        const size_t tag_end = call.argument.find("] ");
        if (call.function.rfind("clogger__", 0) == 0 && call.argument.rfind('[', 0) == 0 &&
            tag_end != std::string::npos)
            call.argument.erase(0, tag_end + 2);
    }
    return since;
}

std::vector<std::string> ModuleTest::sent() const
{
    std::vector<std::string> texts;
    for (const standin::Command &command : standin::commands(commands_mark_))
        texts.push_back(command.text);
    return texts;
}

void ModuleTest::mark()
{
    calls_mark_ = standin::calls().size();
    commands_mark_ = standin::commands().size();
}

std::string ModuleTest::take(char *text)
{
    // Null becomes a text that a failed comparison can show, and freeString is not called for it.
    // Otherwise the copy must come first, as the module's string may not be read once it is
    // released.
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
    // The list is taken whole, so a command sent before mark() can still be answered. back() on an
    // empty list would be undefined, hence the early return.
    if (commands.empty()) {
        ADD_FAILURE() << "no command to answer";
        return {};
    }
    return standin::deliver_line(commands.back(), line);
}
