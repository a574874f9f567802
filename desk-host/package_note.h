// The package-metadata note (owner "FDO"): a JSON object that names the
// package a file was built as, which the linker's --package-metadata writes
// and stripping keeps.
#ifndef DESK_HOST_PACKAGE_NOTE_H
#define DESK_HOST_PACKAGE_NOTE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

inline constexpr char package_note_owner[] = "FDO";
inline constexpr unsigned package_note_type = 0xcafe1a7e;

struct PackageField {
    std::string key, value;
};

// The fields of `json`, in its order, when it is one object whose values
// are texts; otherwise nothing, and what is wrong in `error`.
std::optional<std::vector<PackageField>> parse_package_note(std::string_view json, std::string &error);

// "NAME VERSION, commit COMMIT": the name and version first, then each other
// field as "KEY VALUE".
std::string package_summary(const std::vector<PackageField> &fields);

}  // namespace desk

#endif
