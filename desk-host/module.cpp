#include "module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "ipc.h"
#include "module_loader.h"
#include "printable.h"

namespace desk {

namespace {

// What the host leaves in the one field the module must not write.
constexpr uintptr_t unassigned_marker = 0xa5a5a5a5;

// `needed` marks the entries deskhost calls.
enum class Kind { text, function, needed, word };

struct FieldLayout {
    const char *name;
    Kind kind;
};

// UIMod_Ops in order; uimod.h checks that field i sits at word i.
constexpr FieldLayout layout[] = {
    {"module_name", Kind::text},  {"init", Kind::needed},       {"exit", Kind::needed},
    {"getFirstId", Kind::needed}, {"getNextId", Kind::needed},  {"getValue", Kind::needed},
    {"getName", Kind::needed},    {"checkId", Kind::function},  {"setValue", Kind::needed},
    {"hookA", Kind::function},    {"hookB", Kind::function},    {"hookC", Kind::function},
    {"hookD", Kind::function},    {"freeString", Kind::needed}, {"unassigned", Kind::word},
    {"hookE", Kind::function},    {"hookF", Kind::function},    {"hookG", Kind::function},
    {"hookH", Kind::function},    {"hookI", Kind::function},    {"hookJ", Kind::function},
    {"hookK", Kind::function},    {"trailer", Kind::word},
};
constexpr size_t field_count = sizeof layout / sizeof layout[0];
static_assert(field_count * sizeof(void *) == sizeof(UIMod_Ops));

std::string hex(uintptr_t word)
{
    char text[2 + 2 * sizeof word + 1];
    std::snprintf(text, sizeof text, "0x%08" PRIxPTR, word);
    return text;
}

// Where a code address lies: the object file and the offset into it, and the
// symbol when the address is an exported one.
std::string describe_code(uintptr_t address)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(address), &info) == 0 || info.dli_fname == nullptr)
        return hex(address) + " (outside every loaded object)";
    const char *file = std::strrchr(info.dli_fname, '/');
    std::string where = (file != nullptr ? file + 1 : info.dli_fname);
    where += '+';
    where += hex(address - reinterpret_cast<uintptr_t>(info.dli_fbase));
    if (info.dli_sname != nullptr && reinterpret_cast<uintptr_t>(info.dli_saddr) == address)
        where += std::string(" ") + info.dli_sname;
    return where;
}

std::string describe(const FieldLayout &field, uintptr_t word)
{
    if (field.kind == Kind::text)
        return word == 0 ? "null" : '"' + std::string(reinterpret_cast<const char *>(word)) + '"';
    if (field.kind == Kind::needed && word == 0)
        return "null (the host needs it)";
    if (field.kind == Kind::function || field.kind == Kind::needed)
        return word == 0 ? "null" : describe_code(word);
    if (std::strcmp(field.name, "unassigned") == 0)
        return hex(word) +
               (word == unassigned_marker ? " (as the host left it)" : " (written by the module)");
    return std::to_string(word);
}

// The table as words, in layout order.
std::array<uintptr_t, field_count> words_of(const UIMod_Ops &ops)
{
    std::array<uintptr_t, field_count> words;
    std::memcpy(words.data(), &ops, sizeof ops);
    // The trailer is 32 bits; on a 64-bit host the rest of its word is padding.
    words.back() = ops.trailer;
    return words;
}

}  // namespace

std::optional<std::string> Module::load(const std::string &path)
{
    // A FIFO or a device would hold dlopen up, or worse.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return "cannot load module: " + path + " is not a regular file";
    ops_.unassigned = unassigned_marker;
    std::string error;
    if (module_loader::load(path, ops_, error) == nullptr)
        return error;
    return std::nullopt;
}

std::string Module::missing_entries() const
{
    std::array<uintptr_t, field_count> words = words_of(ops_);
    std::string missing;
    for (size_t i = 0; i < field_count; ++i) {
        if (layout[i].kind == Kind::needed && words[i] == 0)
            missing += (missing.empty() ? "" : ", ") + std::string(layout[i].name);
    }
    return missing;
}

int Module::init()
{
    desk::set_caller("init");
    return ops_.init(host_);
}

std::vector<uint32_t> Module::ids()
{
    std::vector<uint32_t> found;
    uint32_t id = 0;
    if (ops_.getFirstId(host_, 0, &id) != 0)
        return found;
    found.push_back(id);
    uint32_t next = 0;
    // Ids only grow, so a module that repeats one cannot keep the walk going.
    while (ops_.getNextId(host_, id, &next) == 0 && next > id) {
        found.push_back(next);
        id = next;
    }
    return found;
}

Module::Text Module::fetch(TextOperation *operation, uint32_t id)
{
    char *text = nullptr;
    int result = operation(host_, reinterpret_cast<void *>(uintptr_t{id}), &text);
    Text fetched{result, result == 0 && text != nullptr ? text : ""};
    if (text != nullptr)
        ops_.freeString(host_, text);
    return fetched;
}

Module::Text Module::name(uint32_t id)
{
    return fetch(ops_.getName, id);
}

Module::Text Module::value(uint32_t id)
{
    desk::set_caller("getValue " + std::to_string(id));
    return fetch(ops_.getValue, id);
}

int Module::set(uint32_t id, const std::string &text)
{
    desk::set_caller("setValue " + std::to_string(id) + " \"" + printable(text) + '"');
    std::string copy = text;  // setValue takes a char*
    return ops_.setValue(host_, reinterpret_cast<void *>(uintptr_t{id}), copy.data());
}

std::vector<Module::Field> Module::table() const
{
    std::array<uintptr_t, field_count> words = words_of(ops_);
    std::vector<Field> fields;
    for (size_t i = 0; i < field_count; ++i)
        fields.push_back({static_cast<int>(i), layout[i].name, describe(layout[i], words[i])});
    return fields;
}

}  // namespace desk
