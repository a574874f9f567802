#!/usr/bin/python3
"""Makes an ELF file's dynamic segment name no hash table, in place: each
DT_HASH, DT_GNU_HASH and DT_MIPS_XHASH entry becomes a DT_DEBUG one, which
the loader fills in and otherwise ignores. A fixture for the linkage check.

Usage: without_hash_tables.py FILE
"""
import sys

from elftools.elf.dynamic import DynamicSegment
from elftools.elf.elffile import ELFFile

HASH_TAGS = ("DT_HASH", "DT_GNU_HASH", "DT_MIPS_XHASH")
DT_DEBUG = 21


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} FILE", file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[1], "r+b") as stream:
        elf = ELFFile(stream)
        dynamic = next(s for s in elf.iter_segments() if isinstance(s, DynamicSegment))
        entry_size = elf.structs.Elf_Dyn.sizeof()
        tag_size = entry_size // 2
        order = "little" if elf.little_endian else "big"
        at = [index for index, tag in enumerate(dynamic.iter_tags()) if tag.entry.d_tag in HASH_TAGS]
        for index in at:
            stream.seek(dynamic["p_offset"] + index * entry_size)
            stream.write(DT_DEBUG.to_bytes(tag_size, order))
    if not at:
        sys.exit(f"{sys.argv[1]}: no hash table")


if __name__ == "__main__":
    main()
