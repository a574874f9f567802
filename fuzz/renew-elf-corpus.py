"""Renews the ELF fuzzer's seed corpus (fuzz/elf-corpus/) from the modules
the builds make, and from damaged copies of them.

Each module is stripped of what no loader reads (its symbol table, the
.comment, .pdr and .mdebug sections), and the zeros that page alignment
leaves between its loaded segments are cut out, the offsets after them
moved down: the reader sees the same headers, tables and names, and a seed
stays a few KB, within the fuzzer's input limit (a RELRO segment is padded
to a 64 KiB boundary). The damaged copies are each a way a file goes wrong
that inspect names: cut short, section headers lost, a hash table that
counts past the symbols, a translation table naming no symbol, an
unterminated string table, many symbols whose names point into one long
text, and each hash table (DT_HASH, DT_MIPS_XHASH, DT_GNU_HASH) cut short
by the end of its file; and a 32-bit GNU hash table, which no build makes.

The builds it reads (each a command of scripts/test-all.sh):
  build/native                   cmake --workflow --preset native
  build/mips-release             cmake --workflow --preset mips-release
  build/firmware-builds/SYSTEM   firmware-builds/SYSTEM.sh
Usage: python3 fuzz/renew-elf-corpus.py   (then commit fuzz/elf-corpus/)
"""
import os
import struct
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(SOURCE, "build")
CORPUS = os.path.join(SOURCE, "fuzz", "elf-corpus")
# Sections no loader reads, which strip leaves.
UNREAD_SECTIONS = [".comment", ".pdr", ".mdebug.abi32", ".gnu.attributes"]
# A cut gap keeps offsets at this alignment, the largest of any table in it.
KEPT_ALIGNMENT = 64
STRIP = {8: "mips-linux-gnu-strip", 62: "strip"}  # by e_machine: MIPS, x86-64

FIXTURES = "native/desk-host/tests"
DEVICE_TESTS = "mips-release/device-tests"
FIRMWARE = "firmware-builds"
MODULE = "src/pelnor-plugin/libmesh_plugin.so.0"
# Each seed: its name, and the module it is made from, under build/.
MODULES = [
    ("native", "native/" + MODULE),  # ELF64, little endian, GNU hash
    ("firmware", "mips-release/src/pelnor-plugin/stripped/libmesh_plugin.so.0"),
    ("uclibc_toolchain", DEVICE_TESTS + "/module-uclibc-toolchain/" + MODULE),
    ("openwrt_mips16_musl", FIRMWARE + "/openwrt/root-ath79/usr/lib/libmesh_plugin.so.0"),
    ("buildroot_glibc", FIRMWARE + "/buildroot/output/target/usr/lib/libmesh_plugin.so.0"),
    ("yocto_gnu_hash", FIRMWARE + "/yocto/tmp/work/mips32r2-poky-linux/mesh-plugin/1.0.0+git/rootfs/usr/lib/libmesh_plugin.so.0"),
    ("mips_release_1", FIXTURES + "/mips_release_1.so"),
    ("mips_gnu_hash", FIXTURES + "/mips_gnu_hash.so"),
    ("mips_needs_libm", FIXTURES + "/mips_needs_libm.so"),
    ("mips_extra_export", FIXTURES + "/mips_extra_export.so"),
    ("mips_package", FIXTURES + "/mips_package.so"),  # a package-metadata note
]
PT_LOAD, PT_DYNAMIC = 1, 2
EM_ARM = 40
DT_HASH, DT_STRTAB, DT_STRSZ, DT_GNU_HASH = 4, 5, 10, 0x6FFFFEF5
DT_MIPS_SYMTABNO, DT_MIPS_XHASH = 0x70000011, 0x70000036


class Elf:
    """A file's header, program headers and section headers, in its own
    class and byte order, to read and to rewrite in place."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.wide = data[4] == 2
        self.order = ">" if data[5] == 2 else "<"
        word = "Q" if self.wide else "I"
        self.address = word
        # e_phoff, e_shoff; e_phentsize, e_phnum, e_shentsize, e_shnum
        header = self.order + ("16xHHIQQQIHHHHHH" if self.wide else "16xHHIIIIIHHHHHH")
        fields = struct.unpack_from(header, self.data)
        self.phoff, self.shoff = fields[4], fields[5]
        self.phnum, self.shnum = fields[9], fields[11]
        self.shoff_at = 40 if self.wide else 32
        # p_type, p_offset, p_vaddr, p_filesz (and where p_offset lies)
        if self.wide:
            self.phdr, self.phentsize = "IIQQQQQQ", 56
        else:
            self.phdr, self.phentsize = "IIIIIIII", 32
        self.shentsize = 64 if self.wide else 40

    def get(self, kind, at):
        return struct.unpack_from(self.order + kind, self.data, at)[0]

    def put(self, kind, at, value):
        struct.pack_into(self.order + kind, self.data, at, value)

    def segments(self):
        """(where its header lies, type, offset, address, file size)"""
        for i in range(self.phnum):
            at = self.phoff + i * self.phentsize
            fields = struct.unpack_from(self.order + self.phdr, self.data, at)
            if self.wide:
                yield at, fields[0], fields[2], fields[3], fields[5]
            else:
                yield at, fields[0], fields[1], fields[2], fields[4]

    def segment_offset_at(self, header):
        return header + (8 if self.wide else 4)

    def segment_sizes_at(self, header):
        """Where p_filesz and p_memsz lie."""
        return (header + 32, header + 40) if self.wide else (header + 16, header + 20)

    def section_offset_at(self, i):
        return self.shoff + i * self.shentsize + (24 if self.wide else 16)

    def dynamic(self):
        """{tag: where its value lies}; the first PT_LOAD lies at offset 0 in
        every module here, so an address is its offset."""
        dynamic = next(offset for _, kind, offset, _, _ in self.segments() if kind == PT_DYNAMIC)
        size = 16 if self.wide else 8
        entries = {}
        for at in range(dynamic, len(self.data), size):
            tag = self.get(self.address, at)
            if tag == 0:
                return entries
            entries.setdefault(tag, at + size // 2)
        return entries


def cut_gaps(data):
    """The file with the zeros between its loaded segments cut out down to
    KEPT_ALIGNMENT, and every offset past a cut moved down."""
    elf = Elf(data)
    loads = sorted((offset, size) for _, kind, offset, _, size in elf.segments() if kind == PT_LOAD)
    cuts = []  # (where the gap starts, how many bytes go)
    for (offset, size), (following, _) in zip(loads, loads[1:]):
        start = offset + size
        length = (following - start) // KEPT_ALIGNMENT * KEPT_ALIGNMENT
        if length > 0 and not any(elf.data[start:start + length]):
            cuts.append((start, length))

    def moved(offset):
        return offset - sum(length for start, length in cuts if offset >= start + length)

    for at, _, offset, _, _ in list(elf.segments()):
        elf.put(elf.address, elf.segment_offset_at(at), moved(offset))
    for i in range(elf.shnum):
        at = elf.section_offset_at(i)
        elf.put(elf.address, at, moved(elf.get(elf.address, at)))
    if elf.shoff:
        elf.put(elf.address, elf.shoff_at, moved(elf.shoff))
    out = bytes(elf.data)
    for start, length in reversed(cuts):
        out = out[:start] + out[start + length:]
    return out


def stripped(path):
    with open(path, "rb") as file:
        header = file.read(20)
    machine = struct.unpack_from("<H" if header[5] == 1 else ">H", header, 18)[0]
    out = os.path.join(CORPUS, ".stripped")
    command = [STRIP[machine], "--strip-all", "-o", out, path]
    for section in UNREAD_SECTIONS:
        command += ["--remove-section", section]
    subprocess.run(command, check=True)
    with open(out, "rb") as file:
        data = file.read()
    os.remove(out)
    return cut_gaps(data)


def damaged(seeds):
    """The damaged copies, each from a seed: {name: bytes}."""
    release_1, gnu_hash = seeds["mips_release_1"], seeds["mips_gnu_hash"]
    copies = {"header_cut": release_1[:40], "segments_cut": release_1[:600]}

    elf = Elf(release_1)
    elf.data[elf.shoff:elf.shoff + elf.shnum * elf.shentsize] = bytes(elf.shnum * elf.shentsize)
    copies["sections_zeroed"] = bytes(elf.data)

    elf = Elf(release_1)
    elf.put("I", elf.get("I", elf.dynamic()[DT_HASH]) + 4, 0x7FFFFFF0)  # the chain count
    copies["hash_overcount"] = bytes(elf.data)

    elf = Elf(release_1)
    elf.put("I", elf.dynamic()[DT_STRSZ], 8)  # ends inside the first name
    copies["strings_unterminated"] = bytes(elf.data)

    # The loader counts the symbols by the table's second word, nchain: the
    # file ends before it.
    elf = Elf(release_1)
    table = elf.get("I", elf.dynamic()[DT_HASH])
    copies["hash_cut_short"] = cut_short(release_1, DT_HASH, table, table + 8)

    elf = Elf(gnu_hash)
    dynamic = elf.dynamic()
    count, table = elf.get("I", dynamic[DT_MIPS_SYMTABNO]), elf.get("I", dynamic[DT_MIPS_XHASH])
    buckets, first, bloom = (elf.get("I", table + 4 * i) for i in range(3))
    translation = table + 16 + 4 * bloom + 4 * buckets + 4 * (count - first)
    copies["xhash_cut_short"] = cut_short(gnu_hash, DT_MIPS_XHASH, table, translation + 4 * (count - first))
    elf.put("I", translation, count)  # names a symbol past the last
    copies["xhash_unnamed"] = bytes(elf.data)

    # A 32-bit GNU hash table, which no build makes: the xhash table is laid
    # out as one, and read so in a file for another machine (ARM).
    elf = Elf(gnu_hash)
    elf.put("H", 18, EM_ARM)
    elf.put("I", elf.dynamic()[DT_MIPS_XHASH] - 4, DT_GNU_HASH)
    copies["arm_gnu_hash"] = bytes(elf.data)

    native = Elf(seeds["native"])
    table = native.get(native.address, native.dynamic()[DT_GNU_HASH])
    copies["gnu_hash_cut_short"] = cut_short(seeds["native"], DT_GNU_HASH, table, gnu_hash_end(native, table))

    copies["long_names"] = long_names()
    return copies


def cut_short(data, tag, start, end):
    """The file with a copy of its table from START to END appended but for
    the last word, the dynamic entry TAG pointing to it, and the first
    loaded segment (at offset and address 0) grown over the whole table:
    the file ends inside the table."""
    elf = Elf(data)
    elf.put(elf.address, elf.dynamic()[tag], len(data))
    at = next(at for at, kind, offset, _, _ in elf.segments() if kind == PT_LOAD and offset == 0)
    for field in elf.segment_sizes_at(at):
        elf.put(elf.address, field, len(data) + end - start)
    return bytes(elf.data) + data[start:end - 4]


def gnu_hash_end(elf, table):
    """Where the GNU hash table at TABLE ends: after its last bucket's chain."""
    buckets, first, bloom = (elf.get("I", table + 4 * i) for i in range(3))
    bucket_offset = table + 16 + bloom * (8 if elf.wide else 4)
    chains = bucket_offset + 4 * buckets
    symbol = max(elf.get("I", bucket_offset + 4 * i) for i in range(buckets))
    while symbol >= first and not elf.get("I", chains + 4 * (symbol - first)) & 1:
        symbol += 1
    return chains + 4 * (max(symbol, first - 1) - first + 1)


def long_names(symbols=128, length=6000):
    """A module for the device whose many symbols each name a point in one
    long text: read whole, their names add up to the square of its size."""
    phoff, phnum, dynamic = 52, 2, 52 + 2 * 32
    hash_table = dynamic + 5 * 8
    symbol_table = hash_table + 4 * (3 + symbols)
    strings = symbol_table + 16 * symbols
    size = strings + length + 2
    header = b"\x7fELF\x01\x02\x01" + bytes(9)
    header += struct.pack(">HHIIIIIHHHHHH", 3, 8, 1, 0, phoff, 0, 0, 52, 32, phnum, 40, 0, 0)
    segments = struct.pack(">8I", PT_LOAD, 0, 0, 0, size, size, 5, 0x1000)
    segments += struct.pack(">8I", PT_DYNAMIC, dynamic, dynamic, dynamic, 5 * 8, 5 * 8, 4, 4)
    entries = struct.pack(">10I", DT_HASH, hash_table, DT_STRTAB, strings, DT_STRSZ, length + 2, 6,
                          symbol_table, 0, 0)
    hashes = struct.pack(">III", 1, symbols, 0) + bytes(4 * symbols)
    table = bytes(16) + b"".join(struct.pack(">IIIBBH", 1 + i, 0, 0, 0x12, 0, 1) for i in range(symbols - 1))
    return header + segments + entries + hashes + table + b"\0" + b"A" * length + b"\0"


def max_len(target):
    """The target's input limit in fuzz/fuzzers.txt: a seed longer than it
    is fuzzed cut short."""
    with open(os.path.join(SOURCE, "fuzz", "fuzzers.txt")) as fuzzers:
        for row in fuzzers:
            fields = row.split()
            if fields and not row.startswith("#") and fields[0] == target:
                return int(fields[2])
    sys.exit("renew-elf-corpus: fuzz/fuzzers.txt has no row for " + target)


def main():
    if len(sys.argv) != 1:
        sys.exit(__doc__)
    missing = [path for _, path in MODULES if not os.path.exists(os.path.join(BUILD, path))]
    if missing:
        sys.exit("renew-elf-corpus: build these first (see the usage):\n  build/" + "\n  build/".join(missing))
    os.makedirs(CORPUS, exist_ok=True)
    for name in os.listdir(CORPUS):
        os.remove(os.path.join(CORPUS, name))
    seeds = {name: stripped(os.path.join(BUILD, path)) for name, path in MODULES}
    seeds.update(damaged(seeds))
    limit = max_len("elf_fuzzer")
    for name, data in sorted(seeds.items()):
        if len(data) > limit:
            sys.exit("renew-elf-corpus: %s is %d bytes, more than the fuzzer reads" % (name, len(data)))
        with open(os.path.join(CORPUS, name), "wb") as file:
            file.write(data)
        print("%-22s %6d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
