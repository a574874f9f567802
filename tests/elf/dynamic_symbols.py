#!/usr/bin/python3
"""Prints the dynamic symbols of an ELF file as the dynamic loader finds them:
through the program headers and the dynamic segment, never the section
headers, as many as the loader counts (on MIPS DT_MIPS_SYMTABNO, which
holds for every hash style; elsewhere the hash table's count; none without
one). The null symbol and those without a name are left out.

Usage: dynamic_symbols.py FILE (without FILE it exits 2, once it has read
its ELF library: Debian's python3-pyelftools, for Debian's python3)
One a line: BINDING TYPE DEFINED NAME, as in "GLOBAL FUNC yes MeshPlugin_Register"
or "WEAK NOTYPE no __gmon_start__" (the name without its version).
"""
import sys

from elftools.common.exceptions import ELFError
from elftools.elf.dynamic import DynamicSegment
from elftools.elf.elffile import ELFFile

HASH_TABLES = ("DT_HASH", "DT_GNU_HASH")


def symbol_count(dynamic):
    def tag(name):
        return next((entry["d_val"] for entry in dynamic.iter_tags(name)), None)

    mips_count = tag("DT_MIPS_SYMTABNO")
    if mips_count is not None:
        return mips_count
    if any(tag(name) is not None for name in HASH_TABLES):
        return dynamic.num_symbols()
    return 0


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} FILE", file=sys.stderr)
        sys.exit(2)
    try:
        with open(sys.argv[1], "rb") as stream:
            elf = ELFFile(stream)
            dynamic = next((s for s in elf.iter_segments() if isinstance(s, DynamicSegment)), None)
            if dynamic is None:
                sys.exit(f"{sys.argv[1]}: no dynamic segment")
            for index in range(1, symbol_count(dynamic)):
                symbol = dynamic.get_symbol(index)
                if not symbol.name:
                    continue
                info = symbol["st_info"]
                defined = "no" if symbol["st_shndx"] == "SHN_UNDEF" else "yes"
                print(info["bind"].removeprefix("STB_"), info["type"].removeprefix("STT_"), defined, symbol.name)
    except (ELFError, OSError) as error:
        sys.exit(f"{sys.argv[1]}: {error}")


if __name__ == "__main__":
    main()
