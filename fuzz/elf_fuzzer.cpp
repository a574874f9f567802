// libFuzzer target: deskhost inspect's reader of a module's file
// (inspect_bytes), given any bytes as the file. Only the reading runs, which
// comes before any load: nothing here loads the file.
//
// The input is copied into a heap block of exactly its size, so that
// AddressSanitizer reports a read of a byte past the file's end as the
// overflow it is. Every input must come to a verdict that keeps the rules
// of report_oracle.h; a breach aborts; an input that never comes back is
// libFuzzer's -timeout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "elf_check.h"
#include "report_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Exactly the input's size, so that the block ends where the file does.
    std::unique_ptr<unsigned char[]> file(new unsigned char[size]);
    if (size != 0)
        std::memcpy(file.get(), data, size);
    std::string error;
    std::optional<desk::Inspection> inspection = desk::inspect_bytes(file.get(), size, fuzz::inspected_name,
                                                                     error);
    const char *breach = fuzz::report_breach(inspection, error, file.get(), size);
    if (breach == nullptr)
        return 0;
    if (inspection) {
        std::fprintf(stderr, "report:\n");
        for (const desk::ReportLine &line : desk::report_lines(*inspection))
            std::fprintf(stderr, "  %s: %s\n", line.key, line.value.c_str());
    }
    std::fprintf(stderr, "elf_fuzzer: broken: %s\n", breach);
    std::abort();
}
