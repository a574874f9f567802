// What every inspection of any file must keep, whatever its bytes: the
// elf_fuzzer's oracle, apart from the fuzzer so that the suite can show it
// fires.
#ifndef FUZZ_REPORT_ORACLE_H
#define FUZZ_REPORT_ORACLE_H

#include <cstddef>
#include <optional>
#include <string>

#include "elf_check.h"

namespace fuzz {

// The name under which the file is inspected.
inline constexpr char inspected_name[] = "module.so";

// The first rule that the outcome of inspecting the `size` bytes at `file`
// as inspected_name breaks, or nullptr: either no report with the reason
// that it is not an ELF file, or a report no larger than the file warrants,
// with every line inspect prints in its order and no empty warning or
// refusal; a verdict that the device loads it needs the file's own bytes to
// say ELF32, big endian, MIPS and shared object, and MeshPlugin_Register
// to be the only export.
const char *report_breach(const std::optional<desk::Inspection> &inspection, const std::string &error,
                          const unsigned char *file, size_t size);

}  // namespace fuzz

#endif
