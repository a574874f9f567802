// inspect: the file is mapped and read as the dynamic loader reads it, the
// ELF header, the program headers and the tables the dynamic segment points
// to (names, needed libraries, the dynamic symbols as many as the hash table
// counts), in the file's own class and byte order. No ELF library is built
// for the target, and the loader's view is these few structures.
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "elf_check.h"
#include "module_linkage.h"

namespace desk {

namespace {

// What the module may import and name (configured from the lists beside its
// source).
using linkage::cxx_runtime;
using linkage::module_imports;
using linkage::Userland;
using linkage::userlands;
constexpr char register_name[] = "MeshPlugin_Register";
constexpr unsigned fp_abi_any = 0;
constexpr size_t summary_length = 4;
// The longest name read whole from a file: longer than any name the checks
// compare, and short enough that a file whose many symbols point into one
// long text makes a report that grows with the file, not its square.
constexpr size_t name_limit = 256;
constexpr char lost_sections[] = "lost with the end of the file";

template <class List>
bool listed(const List &list, std::string_view name)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool provides(const Userland &userland, std::string_view library)
{
    return (!userland.prefix.empty() && library.substr(0, userland.prefix.size()) == userland.prefix) ||
           (!library.empty() && listed(userland.names, library));
}

bool is_c_library(std::string_view library)
{
    return std::any_of(std::begin(userlands), std::end(userlands),
                       [&](const Userland &userland) { return provides(userland, library); });
}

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

// The file's bytes, read in its byte order; nothing past its end.
class Bytes {
public:
    Bytes(const unsigned char *data, size_t size)
        : data_(data), size_(size),
          swapped_((data[EI_DATA] == ELFDATA2MSB) != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__))
    {
    }

    size_t size() const { return size_; }
    bool holds(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

    // A structure as it lies in the file; host() turns each field read from it.
    template <class T>
    std::optional<T> get(uint64_t offset) const
    {
        if (!holds(offset, sizeof(T)))
            return std::nullopt;
        T value;
        std::memcpy(&value, data_ + offset, sizeof value);
        return value;
    }

    template <class U>
    U host(U value) const
    {
        using Unsigned = std::make_unsigned_t<U>;
        auto bits = static_cast<Unsigned>(value);
        if (swapped_) {
            if constexpr (sizeof bits == 2)
                bits = __builtin_bswap16(bits);
            else if constexpr (sizeof bits == 4)
                bits = __builtin_bswap32(bits);
            else if constexpr (sizeof bits == 8)
                bits = __builtin_bswap64(bits);
        }
        return static_cast<U>(bits);
    }

    std::optional<uint32_t> word(uint64_t offset) const
    {
        std::optional<uint32_t> value = get<uint32_t>(offset);
        return value ? std::optional<uint32_t>(host(*value)) : std::nullopt;
    }

    // The text at `offset`, which must end before `limit`. One longer than
    // name_limit is cut there, "..." after it, and not read further.
    std::optional<std::string> text(uint64_t offset, uint64_t limit) const
    {
        limit = std::min<uint64_t>(limit, size_);
        if (offset >= limit)
            return std::nullopt;
        auto length = static_cast<size_t>(std::min<uint64_t>(limit - offset, name_limit + 1));
        const auto *start = reinterpret_cast<const char *>(data_ + offset);
        if (std::memchr(start, '\0', length) != nullptr)
            return std::string(start);
        if (length <= name_limit)
            return std::nullopt;
        return std::string(start, name_limit) + "...";
    }

    const unsigned char *at(uint64_t offset) const { return data_ + offset; }

private:
    const unsigned char *data_;
    size_t size_;
    bool swapped_;
};

struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Phdr = Elf32_Phdr;
    using Shdr = Elf32_Shdr;
    using Dyn = Elf32_Dyn;
    using Sym = Elf32_Sym;
    using Address = Elf32_Addr;
};

struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Phdr = Elf64_Phdr;
    using Shdr = Elf64_Shdr;
    using Dyn = Elf64_Dyn;
    using Sym = Elf64_Sym;
    using Address = Elf64_Addr;
};

struct Segment {
    uint32_t type;
    uint64_t offset, address, file_size, alignment;
};

// What the dynamic segment names, as addresses and string offsets.
struct Dynamic {
    std::vector<uint64_t> needed;
    std::optional<uint64_t> soname, strings, strings_size, symbols, hash, gnu_hash;
    // MIPS only: the xhash table, which glibc's loader reads in the GNU hash
    // table's place, and the number of dynamic symbols.
    std::optional<uint64_t> mips_xhash, mips_symbol_count;
};

// The header of a GNU-style hash table and where its parts lie in the file:
// the buckets, then one chain entry for each symbol from `first` on.
struct GnuHashTable {
    uint32_t buckets, first;
    uint64_t bucket_offset, chain_offset;
};

template <class E>
class LoaderView {
public:
    LoaderView(const Bytes &bytes, Inspection &inspection) : bytes_(bytes), inspection_(inspection) {}

    // True when the dynamic symbols could be read, all of them.
    bool read()
    {
        std::optional<typename E::Ehdr> header = bytes_.get<typename E::Ehdr>(0);
        if (!header) {
            truncated("ELF header ends", sizeof(typename E::Ehdr));
            // The header locates the section header table.
            inspection_.sections = lost_sections;
            return false;
        }
        machine_ = bytes_.host(header->e_machine);
        bool segments_read = read_segments(*header);
        inspection_.sections = section_table(*header);
        if (!segments_read)
            return false;
        // Note segments are read as far as they span the file's size in all:
        // many overlapping ones would have the file read over and over.
        uint64_t note_bytes = 0;
        for (const Segment &segment : segments_) {
            if (segment.type == PT_NOTE) {
                note_bytes += std::min<uint64_t>(segment.file_size, bytes_.size());
                if (note_bytes <= bytes_.size())
                    read_notes(segment);
            } else if (segment.type == PT_MIPS_ABIFLAGS && machine_ == EM_MIPS) {
                read_mips_abi_flags(segment);
            }
        }
        bool symbols_read = read_dynamic();
        if (machine_ == EM_MIPS)
            check_mips_abi();
        return symbols_read && !truncated_;
    }

private:
    // `what_ends`: "ELF header ends", "segments end".
    void truncated(const char *what_ends, uint64_t end)
    {
        truncated_ = true;
        inspection_.refusals.push_back("truncated: the file has " + std::to_string(bytes_.size()) +
                                       " bytes, its " + what_ends + " at byte " + std::to_string(end));
    }

    bool read_segments(const typename E::Ehdr &header)
    {
        uint64_t offset = bytes_.host(header.e_phoff);
        size_t count = bytes_.host(header.e_phnum);
        size_t entry_size = bytes_.host(header.e_phentsize);
        if (count != 0 && entry_size != sizeof(typename E::Phdr)) {
            inspection_.refusals.push_back("program header entries of " + std::to_string(entry_size) +
                                           " bytes, not " + std::to_string(sizeof(typename E::Phdr)));
            return false;
        }
        if (!bytes_.holds(offset, count * entry_size)) {
            truncated("program headers end", offset + count * entry_size);
            return false;
        }
        uint64_t end = 0;
        for (size_t i = 0; i < count; ++i) {
            auto phdr = *bytes_.get<typename E::Phdr>(offset + i * entry_size);
            Segment segment{bytes_.host(phdr.p_type), bytes_.host(phdr.p_offset), bytes_.host(phdr.p_vaddr),
                            bytes_.host(phdr.p_filesz), bytes_.host(phdr.p_align)};
            end = std::max(end, segment.offset + segment.file_size);
            segments_.push_back(segment);
        }
        if (end > bytes_.size())
            truncated("segments end", end);
        return true;
    }

    // Where the loader finds `address` in the file: in a loaded segment.
    std::optional<uint64_t> file_offset(std::optional<uint64_t> address) const
    {
        if (!address)
            return std::nullopt;
        for (const Segment &segment : segments_) {
            if (segment.type == PT_LOAD && *address >= segment.address &&
                *address - segment.address < segment.file_size)
                return segment.offset + (*address - segment.address);
        }
        return std::nullopt;
    }

    const Segment *segment_of_type(uint32_t type) const
    {
        auto found = std::find_if(segments_.begin(), segments_.end(),
                                  [&](const Segment &segment) { return segment.type == type; });
        return found != segments_.end() ? &*found : nullptr;
    }

    // The build id and the package-metadata note.
    void read_notes(const Segment &segment)
    {
        uint64_t alignment = segment.alignment == 8 ? 8 : 4;
        auto aligned = [&](uint64_t size) { return (size + alignment - 1) / alignment * alignment; };
        uint64_t offset = segment.offset, end = segment.offset + segment.file_size;
        while (offset + 12 <= end) {
            std::optional<uint32_t> name_size = bytes_.word(offset), size = bytes_.word(offset + 4),
                                    type = bytes_.word(offset + 8);
            if (!name_size || !size || !type)
                return;
            uint64_t name = offset + 12, description = name + aligned(*name_size);
            if (!bytes_.holds(description, *size))
                return;
            if (*type == NT_GNU_BUILD_ID && *name_size == sizeof ELF_NOTE_GNU &&
                std::memcmp(bytes_.at(name), ELF_NOTE_GNU, sizeof ELF_NOTE_GNU) == 0)
                inspection_.build_id = hex(bytes_.at(description), *size);
            else if (*type == package_note_type && *name_size == sizeof package_note_owner &&
                     std::memcmp(bytes_.at(name), package_note_owner, sizeof package_note_owner) == 0)
                read_package_note(bytes_.at(description), *size);
            offset = description + aligned(*size);
        }
    }

    // The note's JSON ends at its first NUL, the rest being padding.
    void read_package_note(const unsigned char *description, uint64_t size)
    {
        std::string_view json(reinterpret_cast<const char *>(description), static_cast<size_t>(size));
        json = json.substr(0, json.find('\0'));
        std::string error;
        std::optional<std::vector<PackageField>> fields = parse_package_note(json, error);
        if (fields)
            inspection_.package = std::move(*fields);
        else
            inspection_.warnings.push_back("package-metadata note unreadable: " + error);
    }

    // Elf_MIPS_ABIFlags_v0: isa_level, isa_rev and fp_abi are single bytes.
    void read_mips_abi_flags(const Segment &segment)
    {
        std::optional<Elf_MIPS_ABIFlags_v0> flags = bytes_.get<Elf_MIPS_ABIFlags_v0>(segment.offset);
        if (!flags || segment.file_size < sizeof *flags)
            return;
        // Appended piece by piece: g++ 12 at -O3 misreads the concatenation of
        // temporaries as an overlapping copy.
        inspection_.isa = "MIPS";
        inspection_.isa += std::to_string(flags->isa_level);
        if (flags->isa_rev != 0) {
            inspection_.isa += 'r';
            inspection_.isa += std::to_string(flags->isa_rev);
        }
        inspection_.fp_abi = fp_abi_name(flags->fp_abi);
        isa_level_ = flags->isa_level;
        isa_revision_ = flags->isa_rev;
        fp_abi_ = flags->fp_abi;
    }

    // The section header table decides nothing, but a damaged one is worth
    // knowing: tools that read sections see another file than the loader.
    std::string section_table(const typename E::Ehdr &header) const
    {
        uint64_t offset = bytes_.host(header.e_shoff);
        size_t count = bytes_.host(header.e_shnum);
        size_t entry_size = bytes_.host(header.e_shentsize);
        if (offset == 0 && count == 0)
            return "none";
        if (entry_size != sizeof(typename E::Shdr))
            return "damaged (entries of " + std::to_string(entry_size) + " bytes)";
        if (!bytes_.holds(offset, count * entry_size))
            return truncated_ ? lost_sections : "damaged (the table ends past the end of the file)";
        const Segment *dynamic = segment_of_type(PT_DYNAMIC);
        if (dynamic == nullptr)
            return "sound";
        for (size_t i = 0; i < count; ++i) {
            auto section = *bytes_.get<typename E::Shdr>(offset + i * entry_size);
            if (bytes_.host(section.sh_type) == SHT_DYNAMIC &&
                bytes_.host(section.sh_offset) == dynamic->offset)
                return "sound";
        }
        return "damaged (no section holds the dynamic segment)";
    }

    Dynamic dynamic_entries(const Segment &segment) const
    {
        Dynamic dynamic;
        for (uint64_t offset = segment.offset; offset < segment.offset + segment.file_size;
             offset += sizeof(typename E::Dyn)) {
            std::optional<typename E::Dyn> entry = bytes_.get<typename E::Dyn>(offset);
            if (!entry)
                break;
            auto tag = bytes_.host(entry->d_tag);
            uint64_t value = bytes_.host(entry->d_un.d_val);
            if (tag == DT_NULL)
                break;
            if (tag == DT_NEEDED)
                dynamic.needed.push_back(value);
            else if (tag == DT_SONAME)
                dynamic.soname = value;
            else if (tag == DT_STRTAB)
                dynamic.strings = value;
            else if (tag == DT_STRSZ)
                dynamic.strings_size = value;
            else if (tag == DT_SYMTAB)
                dynamic.symbols = value;
            else if (tag == DT_HASH)
                dynamic.hash = value;
            else if (tag == DT_GNU_HASH)
                dynamic.gnu_hash = value;
            else if (machine_ == EM_MIPS && tag == DT_MIPS_XHASH)
                dynamic.mips_xhash = value;
            else if (machine_ == EM_MIPS && tag == DT_MIPS_SYMTABNO)
                dynamic.mips_symbol_count = value;
        }
        return dynamic;
    }

    std::optional<GnuHashTable> gnu_hash_table(std::optional<uint64_t> address) const
    {
        std::optional<uint64_t> table = file_offset(address);
        if (!table)
            return std::nullopt;
        std::optional<uint32_t> buckets = bytes_.word(*table), first = bytes_.word(*table + 4),
                                bloom_words = bytes_.word(*table + 8);
        if (!buckets || !first || !bloom_words)
            return std::nullopt;
        uint64_t bucket_offset = *table + 16 + uint64_t{*bloom_words} * sizeof(typename E::Address);
        return GnuHashTable{*buckets, *first, bucket_offset, bucket_offset + 4 * uint64_t{*buckets}};
    }

    // How many dynamic symbols the loader can reach: the hash table's chain
    // count; or, as glibc's loader reads a file without one, past the GNU
    // hash table's last chain, or on MIPS as many as the xhash table covers.
    std::optional<uint64_t> symbol_count(const Dynamic &dynamic) const
    {
        if (std::optional<uint64_t> hash = file_offset(dynamic.hash))
            return bytes_.word(*hash + 4);
        if (machine_ == EM_MIPS)
            return xhash_symbol_count(dynamic);
        std::optional<GnuHashTable> table = gnu_hash_table(dynamic.gnu_hash);
        if (!table)
            return std::nullopt;
        uint32_t last = 0;
        for (uint32_t i = 0; i < table->buckets; ++i) {
            std::optional<uint32_t> bucket = bytes_.word(table->bucket_offset + 4 * uint64_t{i});
            if (!bucket)
                return std::nullopt;
            last = std::max(last, *bucket);
        }
        if (last < table->first)
            return table->first;
        for (uint64_t i = last;; ++i) {
            std::optional<uint32_t> chain = bytes_.word(table->chain_offset + 4 * (i - table->first));
            if (!chain)
                return std::nullopt;
            if ((*chain & 1) != 0)
                return i + 1;
        }
    }

    // The MIPS xhash table is laid out as the GNU one, its chains sized by
    // DT_MIPS_SYMTABNO, and after them a translation table that gives each
    // chain entry's symbol; glibc's loader looks every hashed symbol up
    // through it, so each entry must name one of the symbols.
    std::optional<uint64_t> xhash_symbol_count(const Dynamic &dynamic) const
    {
        std::optional<GnuHashTable> table = gnu_hash_table(dynamic.mips_xhash);
        if (!table || !dynamic.mips_symbol_count || *dynamic.mips_symbol_count < table->first)
            return std::nullopt;
        uint64_t count = *dynamic.mips_symbol_count, hashed = count - table->first;
        // The chains and the translation table, four bytes an entry each.
        if (hashed > bytes_.size() / 8 || !bytes_.holds(table->chain_offset, 8 * hashed))
            return std::nullopt;
        uint64_t translation = table->chain_offset + 4 * hashed;
        for (uint64_t i = 0; i < hashed; ++i) {
            std::optional<uint32_t> symbol = bytes_.word(translation + 4 * i);
            if (!symbol || *symbol >= count)
                return std::nullopt;
        }
        return count;
    }

    bool read_dynamic()
    {
        const Segment *segment = segment_of_type(PT_DYNAMIC);
        if (segment == nullptr) {
            inspection_.refusals.push_back("no dynamic segment");
            return false;
        }
        Dynamic dynamic = dynamic_entries(*segment);
        std::optional<uint64_t> strings = file_offset(dynamic.strings);
        if (!strings) {
            inspection_.refusals.push_back("no dynamic string table");
            return false;
        }
        uint64_t strings_end = *strings + dynamic.strings_size.value_or(0);
        auto name = [&](uint64_t index) { return bytes_.text(*strings + index, strings_end); };
        // A library's name as the report shows it, one word in a list.
        auto library_name = [&](uint64_t index) -> std::string {
            std::optional<std::string> text = name(index);
            return !text ? "(unreadable)" : text->empty() ? "(empty)" : *text;
        };
        if (dynamic.soname)
            inspection_.soname = library_name(*dynamic.soname);
        for (uint64_t library : dynamic.needed)
            inspection_.needed.push_back(library_name(library));

        std::optional<uint64_t> symbols = file_offset(dynamic.symbols);
        std::optional<uint64_t> count = symbol_count(dynamic);
        if (!symbols || !count) {
            inspection_.refusals.push_back(!symbols ? "no dynamic symbol table"
                                                    : "no readable hash table: the loader finds no symbol");
            return false;
        }
        uint64_t end = *symbols + *count * sizeof(typename E::Sym);
        if (!bytes_.holds(*symbols, *count * sizeof(typename E::Sym)))
            truncated("dynamic symbols end", end);
        // Entry 0 is the null symbol.
        for (uint64_t i = 1; i < *count; ++i) {
            std::optional<typename E::Sym> symbol = bytes_.get<typename E::Sym>(*symbols +
                                                                                i * sizeof(typename E::Sym));
            if (!symbol)
                break;
            unsigned binding = ELF32_ST_BIND(symbol->st_info), type = ELF32_ST_TYPE(symbol->st_info);
            std::optional<std::string> text = name(bytes_.host(symbol->st_name));
            if (binding == STB_LOCAL || type == STT_SECTION || type == STT_FILE || !text || text->empty())
                continue;
            if (bytes_.host(symbol->st_shndx) != SHN_UNDEF)
                inspection_.exports.push_back(*text);
            else if (binding == STB_WEAK)
                weak_imports_.push_back(*text);
            else
                strong_imports_.push_back(*text);
        }
        check_linkage();
        return true;
    }

    void check_linkage()
    {
        std::vector<std::string> unexpected;
        for (const std::string &name : strong_imports_) {
            if (!listed(module_imports, name))
                unexpected.push_back(name);
        }
        // A weak reference is held to the list too: it loads unresolved, as
        // a null address, where the host lacks the symbol.
        for (const std::string &name : weak_imports_) {
            if (!listed(module_imports, name))
                unexpected.push_back(name + " (weak)");
        }
        std::sort(unexpected.begin(), unexpected.end());
        if (!unexpected.empty())
            inspection_.warnings.push_back("imports " + summary(unexpected) +
                                           ": the module takes only the host's functions, the C library's "
                                           "string functions and the run time's one-time guard");
        std::vector<std::string> beyond;
        for (const std::string &library : inspection_.needed) {
            if (library != cxx_runtime && !is_c_library(library))
                beyond.push_back(library);
        }
        if (!beyond.empty())
            inspection_.warnings.push_back(
                "needs " + summary(beyond) +
                ": the module takes nothing beyond the C++ run time and the C library");
        // A C library's name that a userland lacks rules that userland out.
        for (const Userland &userland : userlands) {
            std::vector<std::string> lacking;
            for (const std::string &library : inspection_.needed) {
                if (is_c_library(library) && !provides(userland, library))
                    lacking.push_back(library);
            }
            if (!lacking.empty())
                inspection_.warnings.push_back("needs " + summary(lacking) + ": a " +
                                               std::string(userland.name) + " userland lacks " +
                                               (lacking.size() == 1 ? "it" : "them"));
        }
        inspection_.imports = strong_imports_;
        for (const std::string &name : weak_imports_)
            inspection_.imports.push_back(name + " (weak)");
    }

    // The device runs MIPS32 release 1 cores and userlands of either float
    // ABI; its loader checks the FP ABI, the core only runs what it can.
    void check_mips_abi()
    {
        if (inspection_.isa.empty()) {
            inspection_.isa = inspection_.fp_abi = "unknown: no ABI flags segment";
            inspection_.warnings.push_back("no ABI flags segment: the ISA and FP ABI are not declared");
            return;
        }
        if (isa_level_ != 32 || isa_revision_ > 1)
            inspection_.warnings.push_back("ISA " + inspection_.isa +
                                           ": a MIPS32 release 1 core, such as the 4Kc, cannot run it");
        // The name up to its colon: "FPXX", "any".
        auto brief = [](unsigned fp_abi) {
            std::string name = fp_abi_name(fp_abi);
            return name.substr(0, name.find(':'));
        };
        if (fp_abi_ != fp_abi_any)
            inspection_.warnings.push_back("FP ABI " + brief(fp_abi_) + ", not " + brief(fp_abi_any) +
                                           ": a userland of another float ABI refuses it");
    }

    const Bytes &bytes_;
    Inspection &inspection_;
    unsigned machine_ = 0;
    std::vector<Segment> segments_;
    bool truncated_ = false;
    unsigned isa_level_ = 0, isa_revision_ = 0, fp_abi_ = fp_abi_any;
    std::vector<std::string> strong_imports_, weak_imports_;
};

// What keeps device_host from loading the module, besides what the reading
// found.
void check_device(const unsigned char *ident, unsigned machine, unsigned type, Inspection &inspection)
{
    std::vector<std::string> why;
    if (ident[EI_CLASS] != ELFCLASS32)
        why.push_back(inspection.elf_class + ", not ELF32");
    if (ident[EI_DATA] != ELFDATA2MSB)
        why.push_back(inspection.byte_order + ", not big endian");
    if (machine != EM_MIPS)
        why.push_back(inspection.machine + ", not MIPS");
    if (type != ET_DYN)
        why.push_back(inspection.type + ", not a shared object");
    inspection.refusals.insert(inspection.refusals.begin(), why.begin(), why.end());
}

void check_exports(Inspection &inspection)
{
    const std::vector<std::string> &exports = inspection.exports;
    if (!listed(exports, register_name))
        inspection.refusals.push_back(std::string("no ") + register_name);
    std::vector<std::string> extra;
    std::copy_if(exports.begin(), exports.end(), std::back_inserter(extra),
                 [](const std::string &name) { return name != register_name; });
    if (!extra.empty())
        inspection.refusals.push_back((extra.size() == 1 ? "extra export " : "extra exports ") +
                                      summary(extra));
}

// Whether the file has the class, byte order and machine of deskhost itself.
bool same_machine_as_deskhost(const Bytes &file)
{
    constexpr size_t machine = offsetof(Elf32_Ehdr, e_machine);
    unsigned char own[machine + 2];
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    bool read = fd >= 0 && pread(fd, own, sizeof own, 0) == static_cast<ssize_t>(sizeof own);
    if (fd >= 0)
        close(fd);
    return read && file.holds(0, sizeof own) && own[EI_CLASS] == file.at(0)[EI_CLASS] &&
           own[EI_DATA] == file.at(0)[EI_DATA] && std::memcmp(own + machine, file.at(machine), 2) == 0;
}

// The file's bytes, mapped for as long as it is read.
class Mapping {
public:
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    Mapping(void *data, size_t size) : data_(data), size_(size) {}
    ~Mapping()
    {
        if (data_ != MAP_FAILED)
            munmap(data_, size_);
    }
    const unsigned char *data() const { return static_cast<const unsigned char *>(data_); }

private:
    void *data_;
    size_t size_;
};

}  // namespace

std::string summary(const std::vector<std::string> &words)
{
    if (words.empty())
        return "(none)";
    std::string line;
    for (size_t i = 0; i < words.size() && i < summary_length; ++i)
        line += (i == 0 ? "" : " ") + words[i];
    if (words.size() > summary_length)
        line += " and " + std::to_string(words.size() - summary_length) + " more";
    return line;
}

std::string verdict(const Inspection &inspection)
{
    if (inspection.refusals.empty())
        return std::string(device_host) + " can load it";
    std::string why;
    for (const std::string &refusal : inspection.refusals)
        why += (why.empty() ? "" : "; ") + refusal;
    return std::string(device_host) + " cannot load it: " + why;
}

std::vector<ReportLine> report_lines(const Inspection &inspection)
{
    std::vector<ReportLine> lines = {
        {"file", inspection.file},
        {"class", inspection.elf_class},
        {"byte order", inspection.byte_order},
        {"machine", inspection.machine},
        {"type", inspection.type},
        {"fp abi", inspection.fp_abi},
        {"isa", inspection.isa},
        {"soname", inspection.soname.empty() ? "(none)" : inspection.soname},
        {"needed", summary(inspection.needed)},
        {"build id", inspection.build_id.empty() ? "(none)" : inspection.build_id},
        {"package", inspection.package.empty() ? "(none)" : package_summary(inspection.package)},
        {"exports", summary(inspection.exports)},
        {"imports", summary(inspection.imports)},
        {"sections", inspection.sections},
        {"entries", inspection.entries},
    };
    for (const std::string &warning : inspection.warnings)
        lines.push_back({"warning", warning});
    lines.push_back({"verdict", verdict(inspection)});
    lines.erase(
        std::remove_if(lines.begin(), lines.end(), [](const ReportLine &line) { return line.value.empty(); }),
        lines.end());
    return lines;
}

std::optional<Inspection> inspect_file(const std::string &path, std::string &error)
{
    // Not blocking: a FIFO must not hold inspect up before it is refused.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        error = "cannot read " + path + ": not a regular file";
        return std::nullopt;
    }
    auto size = static_cast<size_t>(status.st_size);
    if (size < EI_NIDENT) {
        // Too short for an ELF header, which inspect_bytes says before it
        // reads a byte; no mapping is made of a file that may be empty.
        close(fd);
        return inspect_bytes(nullptr, size, path, error);
    }
    Mapping mapping(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0), size);
    int map_error = errno;
    close(fd);
    if (mapping.data() == MAP_FAILED) {
        error = "cannot map " + path + ": " + std::strerror(map_error);
        return std::nullopt;
    }
    return inspect_bytes(mapping.data(), size, path, error);
}

std::optional<Inspection> inspect_bytes(const unsigned char *ident, size_t size, const std::string &path,
                                        std::string &error)
{
    if (size < EI_NIDENT || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        (ident[EI_CLASS] != ELFCLASS32 && ident[EI_CLASS] != ELFCLASS64) ||
        (ident[EI_DATA] != ELFDATA2MSB && ident[EI_DATA] != ELFDATA2LSB)) {
        error = path + " is not an ELF file";
        return std::nullopt;
    }

    Bytes bytes(ident, size);
    Inspection inspection;
    inspection.file = path;
    inspection.elf_class = ident[EI_CLASS] == ELFCLASS32 ? "ELF32" : "ELF64";
    inspection.byte_order = ident[EI_DATA] == ELFDATA2MSB ? "big endian" : "little endian";
    // e_type and e_machine lie at the same place in both classes.
    std::optional<uint16_t> type = bytes.get<uint16_t>(offsetof(Elf32_Ehdr, e_type));
    std::optional<uint16_t> machine = bytes.get<uint16_t>(offsetof(Elf32_Ehdr, e_machine));
    // A field the file ends before reads as 0.
    inspection.machine = machine_name(machine ? bytes.host(*machine) : 0);
    inspection.type = type_name(type ? bytes.host(*type) : 0);
    bool readable = ident[EI_CLASS] == ELFCLASS32 ? LoaderView<Elf32>(bytes, inspection).read()
                                                  : LoaderView<Elf64>(bytes, inspection).read();
    check_device(ident, machine ? bytes.host(*machine) : 0, type ? bytes.host(*type) : 0, inspection);
    std::sort(inspection.exports.begin(), inspection.exports.end());
    std::sort(inspection.imports.begin(), inspection.imports.end());
    if (!readable) {
        inspection.entries = "not checked: the file cannot be read as the loader reads it";
        return inspection;
    }
    check_exports(inspection);
    if (!listed(inspection.exports, register_name))
        inspection.entries = std::string("not checked: no ") + register_name;
    else if (!same_machine_as_deskhost(bytes))
        inspection.entries = "not checked: the file is not for the machine deskhost runs on";
    else
        inspection.loadable_here = true;
    return inspection;
}

}  // namespace desk
