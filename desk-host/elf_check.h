// A module's ELF as the device's loader and control manager see it, read
// from the file without loading it, so that a module for the target can be
// checked on the desk.
#ifndef DESK_HOST_ELF_CHECK_H
#define DESK_HOST_ELF_CHECK_H

#include <optional>
#include <string>
#include <vector>

namespace desk {

// False in a build without an ELF library (none is built for the target).
extern const bool inspect_available;

// The host the verdict speaks of.
inline constexpr char device_host[] = "a 32-bit big-endian MIPS control manager";

struct Inspection {
    std::string file;
    std::string elf_class;   // "ELF32"
    std::string byte_order;  // "big endian"
    std::string machine;     // "MIPS"
    std::string type;        // "shared object"
    std::string fp_abi;      // MIPS only, else ""
    std::string isa;         // MIPS only, else ""
    std::string soname;      // "" when it has none
    std::string build_id;    // hexadecimal; "" when it has none
    std::vector<std::string> needed;
    std::vector<std::string> exports;
    std::vector<std::string> imports;  // a weak one is marked " (weak)"
    // Why device_host could not load the module; empty when it could.
    std::vector<std::string> refusals;
};

// Reads `path`. Nothing, with the reason in `error`, when the file cannot be
// read, is no ELF file, or this build cannot inspect.
std::optional<Inspection> inspect_file(const std::string &path, std::string &error);

}  // namespace desk

#endif
