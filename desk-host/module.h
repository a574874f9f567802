// A module loaded as the control manager loads it: dlopen, MeshPlugin_Register
// on a table of the host's own, and from then on the table only. Each call
// that may send a command tells the IPC what it is for.
#ifndef DESK_HOST_MODULE_H
#define DESK_HOST_MODULE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uimod.h"

namespace desk {

class Module {
public:
    Module() = default;
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // Loads `path` and fills the table. On failure returns a one-line reason.
    std::optional<std::string> load(const std::string &path);
    // The entries the host calls that the module left empty, by field name
    // in table order ("getValue, setValue"); "" when there are none. Nothing
    // but table() may be used while there are any.
    std::string missing_entries() const;

    int init();
    int exit() { return ops_.exit(host_); }

    // The ids in the order getFirstId and getNextId give them.
    std::vector<uint32_t> ids();
    // A name or a value text, released through freeString once copied; the
    // module's result code when it failed.
    struct Text {
        int result;
        std::string text;
    };
    Text name(uint32_t id);
    Text value(uint32_t id);
    int set(uint32_t id, const std::string &text);

    // The table field by field: index, field name, what is there.
    struct Field {
        int index;
        const char *name;
        std::string content;
    };
    std::vector<Field> table() const;

private:
    using TextOperation = int(void *, void *, char **);
    Text fetch(TextOperation *operation, uint32_t id);

    UIMod_Ops ops_{};
    // The host's context: the module never reads it.
    void *const host_ = &ops_;
};

}  // namespace desk

#endif
