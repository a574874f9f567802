#include "report_oracle.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace fuzz {

namespace {

constexpr char register_name[] = "MeshPlugin_Register";
// The most a report may hold: this much for each byte of the file (each
// name in it may be named many times), and its own words.
constexpr size_t report_bytes_per_file_byte = 64, report_own_bytes = 4096;

// A report's keys in the order inspect prints them. A line that only some
// files have is optional; a warning may come any number of times.
struct Key {
    std::string_view key;
    bool optional, repeats;
};
// clang-format off
constexpr Key report_keys[] = {
    {"file", false, false},
    {"class", false, false},
    {"byte order", false, false},
    {"machine", false, false},
    {"type", false, false},
    {"fp abi", true, false},
    {"isa", true, false},
    {"soname", false, false},
    {"needed", false, false},
    {"build id", false, false},
    {"package", false, false},
    {"exports", false, false},
    {"imports", false, false},
    {"sections", false, false},
    {"entries", true, false},
    {"warning", true, true},
    {"verdict", false, false},
};
// clang-format on

// Whether the lines have the keys of report_keys, in that order.
bool in_order(const std::vector<desk::ReportLine> &lines)
{
    size_t line = 0;
    for (const Key &key : report_keys) {
        size_t seen = 0;
        while (line < lines.size() && lines[line].key == key.key && (seen == 0 || key.repeats)) {
            ++line;
            ++seen;
        }
        if (seen == 0 && !key.optional)
            return false;
    }
    return line == lines.size();
}

bool has_line(const std::vector<desk::ReportLine> &lines, std::string_view key)
{
    for (const desk::ReportLine &line : lines) {
        if (line.key == key)
            return true;
    }
    return false;
}

unsigned big_endian_half(const unsigned char *file, size_t at)
{
    return static_cast<unsigned>(file[at] << 8 | file[at + 1]);
}

// What the device's loader and control manager read themselves, straight
// from the bytes: ELF32 big endian (e_ident), a shared object (e_type 3)
// for MIPS (e_machine 8).
bool for_the_device(const unsigned char *file, size_t size)
{
    return size >= 20 && file[4] == 1 && file[5] == 2 && big_endian_half(file, 16) == 3 &&
           big_endian_half(file, 18) == 8;
}

// The bytes of text the inspection holds, its lists included.
size_t text_size(const desk::Inspection &inspection)
{
    size_t total = 0;
    for (const std::string *text :
         {&inspection.file, &inspection.elf_class, &inspection.byte_order, &inspection.machine,
          &inspection.type, &inspection.fp_abi, &inspection.isa, &inspection.soname, &inspection.build_id,
          &inspection.sections, &inspection.entries})
        total += text->size();
    for (const std::vector<std::string> *list : {&inspection.needed, &inspection.exports, &inspection.imports,
                                                 &inspection.warnings, &inspection.refusals}) {
        for (const std::string &text : *list)
            total += text.size();
    }
    return total;
}

}  // namespace

const char *report_breach(const std::optional<desk::Inspection> &outcome, const std::string &error,
                          const unsigned char *file, size_t size)
{
    if (!outcome)
        return error == std::string(inspected_name) + " is not an ELF file" ? nullptr
                                                                            : "no report, and no reason why";
    const desk::Inspection &inspection = *outcome;
    // A file whose names point into one another must not make a report
    // that grows with the square of its size.
    if (text_size(inspection) > report_bytes_per_file_byte * size + report_own_bytes)
        return "a report far larger than the file";
    std::vector<desk::ReportLine> lines = desk::report_lines(inspection);
    if (!in_order(lines))
        return "the report lacks a line or has one out of its order";
    // The one line that may be missing is the entries of a file that the
    // trial load is to fill them for.
    if (has_line(lines, "entries") == inspection.loadable_here)
        return "entries are missing, though the file is not to be loaded here";
    if (inspection.machine != "MIPS" && !(inspection.fp_abi.empty() && inspection.isa.empty()))
        return "an FP ABI or ISA for a file not for MIPS";
    for (const std::vector<std::string> *texts : {&inspection.warnings, &inspection.refusals}) {
        for (const std::string &text : *texts) {
            if (text.empty())
                return "an empty warning or refusal";
        }
    }
    if (inspection.refusals.empty()) {
        if (!for_the_device(file, size))
            return "a file not for the device is said to load there";
        // A symbol table may name it more than once; the loader finds one.
        const std::vector<std::string> &exports = inspection.exports;
        if (exports.empty() || !std::all_of(exports.begin(), exports.end(),
                                            [](const std::string &name) { return name == register_name; }))
            return "a file exporting more or less than MeshPlugin_Register is said to load on the device";
    }
    return nullptr;
}

}  // namespace fuzz
