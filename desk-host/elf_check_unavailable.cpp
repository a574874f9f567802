// inspect in a build without an ELF library.
#include "elf_check.h"

namespace desk {

const bool inspect_available = false;

std::optional<Inspection> inspect_file(const std::string &, std::string &error)
{
    error = "inspect is not in this build: it has no ELF library (none is built for the target); "
            "inspect the file with a desk build of deskhost";
    return std::nullopt;
}

}  // namespace desk
