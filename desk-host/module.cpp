#include "module.h"

#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace desk {

namespace {

// What the host leaves in the one field the module must not write.
constexpr uintptr_t unassigned_marker = 0xa5a5a5a5;

enum class Kind { text, function, word };

struct FieldLayout {
    const char *name;
    Kind kind;
};

// UIMod_Ops in order; uimod.h checks that field i sits at word i.
constexpr FieldLayout layout[] = {
    {"module_name", Kind::text}, {"init", Kind::function},      {"exit", Kind::function},
    {"getFirstId", Kind::function}, {"getNextId", Kind::function}, {"getValue", Kind::function},
    {"getName", Kind::function},  {"checkId", Kind::function},   {"setValue", Kind::function},
    {"hookA", Kind::function},    {"hookB", Kind::function},     {"hookC", Kind::function},
    {"hookD", Kind::function},    {"freeString", Kind::function}, {"unassigned", Kind::word},
    {"hookE", Kind::function},    {"hookF", Kind::function},     {"hookG", Kind::function},
    {"hookH", Kind::function},    {"hookI", Kind::function},     {"hookJ", Kind::function},
    {"hookK", Kind::function},    {"trailer", Kind::word},
};
static_assert(sizeof layout / sizeof layout[0] * sizeof(void *) == sizeof(UIMod_Ops));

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
    if (field.kind == Kind::function)
        return word == 0 ? "null" : describe_code(word);
    if (std::strcmp(field.name, "unassigned") == 0)
        return hex(word) + (word == unassigned_marker ? " (as the host left it)" : " (written by the module)");
    return std::to_string(word);
}

}  // namespace

std::optional<std::string> Module::load(const std::string &path)
{
    // Without a slash dlopen would search the library path, not the file named.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::string("cannot load module: ") + dlerror();
    auto *register_fn = reinterpret_cast<MeshPlugin_Register_fn *>(dlsym(handle, "MeshPlugin_Register"));
    if (register_fn == nullptr)
        return path + " has no MeshPlugin_Register";
    ops_.unassigned = unassigned_marker;
    int result = register_fn(&ops_);
    if (result != 0)
        return "MeshPlugin_Register returned " + std::to_string(result);
    if (ops_.init == nullptr || ops_.exit == nullptr || ops_.getFirstId == nullptr ||
        ops_.getNextId == nullptr || ops_.getName == nullptr || ops_.getValue == nullptr ||
        ops_.setValue == nullptr || ops_.freeString == nullptr)
        return "MeshPlugin_Register left an entry the host needs empty";
    return std::nullopt;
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
    return fetch(ops_.getValue, id);
}

int Module::set(uint32_t id, const std::string &text)
{
    std::string copy = text;  // setValue takes a char*
    return ops_.setValue(host_, reinterpret_cast<void *>(uintptr_t{id}), copy.data());
}

std::vector<Module::Field> Module::table() const
{
    uintptr_t words[sizeof layout / sizeof layout[0]];
    std::memcpy(words, &ops_, sizeof words);
    // The trailer is 32 bits; on a 64-bit host the rest of its word is padding.
    words[sizeof words / sizeof words[0] - 1] = ops_.trailer;
    std::vector<Field> fields;
    for (size_t i = 0; i < sizeof layout / sizeof layout[0]; ++i)
        fields.push_back({static_cast<int>(i), layout[i].name, describe(layout[i], words[i])});
    return fields;
}

}  // namespace desk
