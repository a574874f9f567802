// inspect with elfutils' libelf: headers, the dynamic section, the dynamic
// symbols, the build-id note and, for MIPS, the ABI flags segment that the
// loader checks.
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "elf_check.h"

namespace desk {

// Turns an ELF file on disk into an Inspection by asking libelf for its parts. inspect_file opens
// the file, takes the class, byte order, machine and type from the ELF header, then walks the
// section headers and hands dynamic, dynamic symbol and note sections to the matching reader. For
// MIPS it also looks through the program headers for the ABI flags. The readers share no state but
// the Inspection they fill, and a part that libelf cannot deliver leaves its field empty instead
// of failing the inspection. The refusals are worked out last, from the text and lists already
// gathered.
const bool inspect_available = true;

namespace {

// An unlisted machine keeps its number, so 243 becomes "machine 243". The text is also the start
// of a refusal, as in "x86-64, not MIPS".
std::string machine_name(unsigned machine)
{
    switch (machine) {
    case EM_MIPS:
        return "MIPS";
    case EM_X86_64:
        return "x86-64";
    case EM_386:
        return "i386";
    case EM_ARM:
        return "ARM";
    case EM_AARCH64:
        return "AArch64";
    default:
        return "machine " + std::to_string(machine);
    }
}

// Only e_type is looked at, so a position-independent executable, which is also ET_DYN, is named a
// shared object too.
std::string type_name(unsigned type)
{
    switch (type) {
    case ET_DYN:
        return "shared object";
    case ET_EXEC:
        return "executable";
    case ET_REL:
        return "relocatable object";
    default:
        return "ELF type " + std::to_string(type);
    }
}

// Val_GNU_MIPS_ABI_FP_ANY (0) to _64A (7), as the loader matches them.
std::string fp_abi_name(unsigned fp_abi)
{
    // The position in the table is the ABI value, so entries must not be reordered or left out.
    // Value 3 gives the "soft" text, while 8 is past the end and gives "unknown FP ABI 8".
    static const char *const names[] = {
        "any: hard or soft float",
        "double: hard float, double precision",
        "single: hard float, single precision",
        "soft: soft float",
        "old FP64: hard float, MIPS32r2 64-bit FPU",
        "FPXX: hard float, 32-bit CPU, any FPU",
        "FP64: hard float, 32-bit CPU, 64-bit FPU",
        "FP64A: hard float compat, 32-bit CPU, 64-bit FPU",
    };
    if (fp_abi < sizeof names / sizeof names[0])
        return names[fp_abi];
    return "unknown FP ABI " + std::to_string(fp_abi);
}

// The high half of each byte comes first: 0xa7 gives digits[10] and digits[7], "a7". Zero bytes
// keep both digits, so the text is always twice as long as the input.
std::string hex(const unsigned char *bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

// The PT_MIPS_ABIFLAGS segment (Elf_MIPS_ABIFlags_v0): isa_level, isa_rev
// and fp_abi are single bytes, so the object's byte order does not matter.
void read_mips_abi_flags(Elf *elf, Inspection &inspection)
{
    size_t segments = 0;
    size_t file_size = 0;
    const auto *file = reinterpret_cast<const unsigned char *>(elf_rawfile(elf, &file_size));
    if (file == nullptr || elf_getphdrnum(elf, &segments) != 0)
        return;
    GElf_Phdr segment;
    size_t i = 0;
    // Stops at the first ABI flags segment. A program header that cannot be read is passed over,
    // and i == segments afterwards means none was found, in which case `segment` must not be used.
    while (i < segments && (gelf_getphdr(elf, static_cast<int>(i), &segment) == nullptr ||
                            segment.p_type != PT_MIPS_ABIFLAGS))
        ++i;
    // The bytes are taken straight from the raw file, so the whole structure has to lie inside it.
    // Subtracting from file_size avoids the overflow that adding to a huge p_offset could cause;
    // the subtraction cannot wrap, since a file whose ELF header was read is longer than the
    // 24-byte structure. In a 1000-byte file the last accepted offset is 976.
    if (i == segments || segment.p_filesz < sizeof(Elf_MIPS_ABIFlags_v0) ||
        segment.p_offset > file_size - sizeof(Elf_MIPS_ABIFlags_v0))
        return;
    const unsigned char *bytes = file + segment.p_offset;
    unsigned isa_level = bytes[offsetof(Elf_MIPS_ABIFlags_v0, isa_level)];
    unsigned isa_rev = bytes[offsetof(Elf_MIPS_ABIFlags_v0, isa_rev)];
    // Appended piece by piece: g++ 12 at -O3 misreads the concatenation of
    // temporaries as an overlapping copy.
    inspection.isa = "MIPS";
    inspection.isa += std::to_string(isa_level);
    // Revision 0 adds no suffix: level 32 with revision 2 reads "MIPS32r2", level 2 with revision
    // 0 just "MIPS2".
    if (isa_rev != 0) {
        inspection.isa += 'r';
        inspection.isa += std::to_string(isa_rev);
    }
    inspection.fp_abi = fp_abi_name(bytes[offsetof(Elf_MIPS_ABIFlags_v0, fp_abi)]);
}

// Walks the entries until libelf has no more, keeping the needed libraries in file order. If there
// were several DT_SONAME entries, the last would win.
void read_dynamic(Elf *elf, Elf_Scn *section, const GElf_Shdr &header, Inspection &inspection)
{
    Elf_Data *data = elf_getdata(section, nullptr);
    GElf_Dyn entry;
    for (int i = 0; data != nullptr && gelf_getdyn(data, i, &entry) != nullptr; ++i) {
        if (entry.d_tag != DT_SONAME && entry.d_tag != DT_NEEDED)
            continue;
        // d_val is an offset into the string table that sh_link names, not a pointer. An offset
        // outside that table gives null, and the entry is dropped.
        const char *name = elf_strptr(elf, header.sh_link, entry.d_un.d_val);
        if (name == nullptr)
            continue;
        if (entry.d_tag == DT_SONAME)
            inspection.soname = name;
        else
            inspection.needed.push_back(name);
    }
}

// Sorts the dynamic symbols into imports and exports. What lands in exports matters beyond the
// report, because refusals() objects to each name there other than MeshPlugin_Register.
void read_symbols(Elf *elf, Elf_Scn *section, const GElf_Shdr &header, Inspection &inspection)
{
    Elf_Data *data = elf_getdata(section, nullptr);
    GElf_Sym symbol;
    // Entry 0 is the null symbol.
    for (int i = 1; data != nullptr && gelf_getsym(data, i, &symbol) != nullptr; ++i) {
        unsigned binding = GELF_ST_BIND(symbol.st_info);
        unsigned type = GELF_ST_TYPE(symbol.st_info);
        const char *name = elf_strptr(elf, header.sh_link, symbol.st_name);
        // Local, section, file and nameless symbols take no part in linking between modules, so
        // they must not show up as extra exports.
        if (binding == STB_LOCAL || type == STT_SECTION || type == STT_FILE || name == nullptr || *name == '\0')
            continue;
        // Undefined means another module has to supply it. Only imports carry the weak mark; a
        // weak definition is listed as a plain export, so its name still compares equal in
        // refusals().
        if (symbol.st_shndx == SHN_UNDEF)
            inspection.imports.push_back(std::string(name) + (binding == STB_WEAK ? " (weak)" : ""));
        else
            inspection.exports.push_back(name);
    }
}

// A note section can hold several notes, so all are walked; gelf_getnote returns the offset of the
// next note, and 0 at the end or on a malformed one.
void read_build_id(Elf_Scn *section, Inspection &inspection)
{
    Elf_Data *data = elf_getdata(section, nullptr);
    GElf_Nhdr note;
    size_t offset = 0, name_offset = 0, description_offset = 0;
    while (data != nullptr &&
           (offset = gelf_getnote(data, offset, &note, &name_offset, &description_offset)) != 0) {
        const auto *bytes = static_cast<const unsigned char *>(data->d_buf);
        // Note types are numbered separately by each owner, so the type alone proves nothing and
        // the name must be "GNU" as well. The size, 4, counts the closing null byte, and is
        // compared first so that memcmp stays within the name.
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == sizeof ELF_NOTE_GNU &&
            std::memcmp(bytes + name_offset, ELF_NOTE_GNU, sizeof ELF_NOTE_GNU) == 0)
            inspection.build_id = hex(bytes + description_offset, note.n_descsz);
    }
}

// What keeps device_host from loading the module.
std::vector<std::string> refusals(const GElf_Ehdr &header, const Inspection &inspection)
{
    std::vector<std::string> why;
    if (header.e_ident[EI_CLASS] != ELFCLASS32)
        why.push_back(inspection.elf_class + ", not ELF32");
    if (header.e_ident[EI_DATA] != ELFDATA2MSB)
        why.push_back(inspection.byte_order + ", not big endian");
    if (header.e_machine != EM_MIPS)
        why.push_back(inspection.machine + ", not MIPS");
    if (header.e_type != ET_DYN)
        why.push_back(inspection.type + ", not a shared object");
    const std::vector<std::string> &exports = inspection.exports;
    if (std::find(exports.begin(), exports.end(), "MeshPlugin_Register") == exports.end())
        why.push_back("no MeshPlugin_Register");
    // One refusal for each surplus name, in the order of the list, which the caller has sorted.
    for (const std::string &name : exports) {
        if (name != "MeshPlugin_Register")
            why.push_back("extra export " + name);
    }
    return why;
}

}  // namespace

std::optional<Inspection> inspect_file(const std::string &path, std::string &error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // libelf requires this call before elf_begin, which fails without it.
    elf_version(EV_CURRENT);
    // Mapped rather than read: read into memory, libelf 0.188 loses the
    // converted copies it makes of data in the other byte order.
    Elf *elf = elf_begin(fd, ELF_C_READ_MMAP, nullptr);
    GElf_Ehdr header;
    // The order matters: each test relies on the one before. The kind test also turns away ar
    // archives, which libelf opens as well.
    if (elf == nullptr || elf_kind(elf) != ELF_K_ELF || gelf_getehdr(elf, &header) == nullptr) {
        error = path + " is not an ELF file";
        // elf_end accepts null, so this one path serves a failed elf_begin too.
        elf_end(elf);
        close(fd);
        return std::nullopt;
    }

    Inspection inspection;
    inspection.file = path;
    inspection.elf_class = header.e_ident[EI_CLASS] == ELFCLASS32 ? "ELF32" : "ELF64";
    inspection.byte_order = header.e_ident[EI_DATA] == ELFDATA2MSB ? "big endian" : "little endian";
    inspection.machine = machine_name(header.e_machine);
    inspection.type = type_name(header.e_type);
    // Starting from null, elf_nextscn yields each section in turn, then null. The readers do not
    // depend on one another, so the order of sections in the file is of no concern.
    for (Elf_Scn *section = nullptr; (section = elf_nextscn(elf, section)) != nullptr;) {
        GElf_Shdr section_header;
        if (gelf_getshdr(section, &section_header) == nullptr)
            continue;
        if (section_header.sh_type == SHT_DYNAMIC)
            read_dynamic(elf, section, section_header, inspection);
        else if (section_header.sh_type == SHT_DYNSYM)
            read_symbols(elf, section, section_header, inspection);
        else if (section_header.sh_type == SHT_NOTE)
            read_build_id(section, inspection);
    }
    if (header.e_machine == EM_MIPS) {
        read_mips_abi_flags(elf, inspection);
        // read_mips_abi_flags returns without a result, but whenever it succeeds isa begins with
        // "MIPS"; an empty isa therefore means that no usable segment was found.
        if (inspection.isa.empty())
            inspection.isa = inspection.fp_abi = "unknown: no ABI flags segment";
    }
    // Sorted so that the report does not depend on symbol table order. This comes before
    // refusals(), which lists extra exports in the order it finds them.
    std::sort(inspection.exports.begin(), inspection.exports.end());
    std::sort(inspection.imports.begin(), inspection.imports.end());
    inspection.refusals = refusals(header, inspection);
    // The names libelf returned point into memory it owns, but the Inspection holds its own string
    // copies, so it outlives the handle. The handle is ended before its descriptor is closed.
    elf_end(elf);
    close(fd);
    return inspection;
}

}  // namespace desk
