// A module's ELF as the device's dynamic loader and control manager see it:
// the program headers and the dynamic segment, read from the file without
// loading it, so that a module for the target can be checked on the desk.
// Section headers, which the loader never reads, decide nothing.
#ifndef DESK_HOST_ELF_CHECK_H
#define DESK_HOST_ELF_CHECK_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "package_note.h"

namespace desk {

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
    std::string sections;    // the section header table: "sound", or what is wrong with it
    std::vector<std::string> needed;
    std::vector<std::string> exports;
    std::vector<std::string> imports;  // a weak one is marked " (weak)"
    // The package-metadata note's fields: the module's name, version and
    // commit; none when it has no note, or one that does not read.
    std::vector<PackageField> package;
    // Whether deskhost can load the file to see what MeshPlugin_Register
    // fills: it is for the machine deskhost runs on and exports it.
    bool loadable_here = false;
    // What loading it showed of the entry table; when it cannot be loaded
    // here, why not.
    std::string entries;
    // What the device may mind though its loader does not: imports and
    // needed libraries beyond the module's own, an ISA or FP ABI not the
    // device's.
    std::vector<std::string> warnings;
    // Why device_host could not load the module; empty when it could.
    std::vector<std::string> refusals;
};

// Reads `path`. Nothing, with the reason in `error`, when the file cannot be
// read, is not a regular file or is no ELF file.
std::optional<Inspection> inspect_file(const std::string &path, std::string &error);

// The same for a file's `size` bytes at `data`, named `path` in the report.
std::optional<Inspection> inspect_bytes(const unsigned char *data, size_t size, const std::string &path,
                                        std::string &error);

// "a b c and 7 more": the first few of a list and how many follow them.
std::string summary(const std::vector<std::string> &words);

// "... can load it", or "... cannot load it: " and the refusals.
std::string verdict(const Inspection &inspection);

// One line of inspect's report: its key ("byte order") and its text.
struct ReportLine {
    const char *key;
    std::string value;
};

// The report line by line, as inspect prints it: the facts, the warnings
// and last the verdict. A fact with no text (the FP ABI of a file for
// another machine, the entries before a trial load) has no line.
std::vector<ReportLine> report_lines(const Inspection &inspection);

}  // namespace desk

#endif
