#!/usr/bin/env python3
"""Strips ELF files in place as OpenWrt's rstrip.sh does with sstrip, which
Debian does not package: everything past the last byte a segment covers is
cut, and the ELF header's section header fields are zeroed.

Usage: sstrip.py [-z] FILE...
  -z  also cut the zero bytes the file then ends with, shortening the file
      size of each segment they belonged to (the loader fills a segment's
      memory past its file size with zeros)

A file that is not ELF, or whose headers lie past its end, is left as it
was and named on standard error; the exit status is then 1.
"""
import struct
import sys

ELF_MAGIC = b"\x7fELF"
# By e_ident[EI_CLASS], where each field this reads sits and its struct
# format without the byte order: in the ELF header, and in a program header
# (p_offset, p_filesz).
LAYOUTS = {
    1: {  # ELFCLASS32
        "phoff": (28, "I"), "shoff": (32, "I"), "phentsize": (42, "H"), "phnum": (44, "H"),
        "shnum": (48, "H"), "shstrndx": (50, "H"),
        "p_offset": (4, "I"), "p_filesz": (16, "I"),
    },
    2: {  # ELFCLASS64
        "phoff": (32, "Q"), "shoff": (40, "Q"), "phentsize": (54, "H"), "phnum": (56, "H"),
        "shnum": (60, "H"), "shstrndx": (62, "H"),
        "p_offset": (8, "Q"), "p_filesz": (32, "Q"),
    },
}
BYTE_ORDERS = {1: "<", 2: ">"}  # e_ident[EI_DATA]


class NotStrippable(Exception):
    pass


def sstrip(data: bytearray, drop_zeros: bool) -> bytearray:
    if data[:4] != ELF_MAGIC or len(data) < 16:
        raise NotStrippable("not an ELF file")
    layout = LAYOUTS.get(data[4])
    order = BYTE_ORDERS.get(data[5])
    if layout is None or order is None:
        raise NotStrippable("neither ELF32 nor ELF64 of a known byte order")

    def field(base, name):
        offset, kind = layout[name]
        return struct.unpack_from(order + kind, data, base + offset)[0]

    def set_field(base, name, value):
        offset, kind = layout[name]
        struct.pack_into(order + kind, data, base + offset, value)

    try:
        phoff = field(0, "phoff")
        phentsize = field(0, "phentsize")
        phnum = field(0, "phnum")
    except struct.error:
        raise NotStrippable("the ELF header is cut short") from None
    headers = [phoff + i * phentsize for i in range(phnum)]
    headers_end = phoff + phnum * phentsize
    if headers_end > len(data):
        raise NotStrippable("the program headers lie past the end of the file")

    # What the loader reads: the headers and every segment's file bytes.
    size = headers_end
    for header in headers:
        size = max(size, field(header, "p_offset") + field(header, "p_filesz"))
    if size > len(data):
        raise NotStrippable("a segment lies past the end of the file")
    if drop_zeros:
        while size > headers_end and data[size - 1] == 0:
            size -= 1
        for header in headers:
            offset = field(header, "p_offset")
            if offset >= size:
                set_field(header, "p_offset", size)
                set_field(header, "p_filesz", 0)
            elif offset + field(header, "p_filesz") > size:
                set_field(header, "p_filesz", size - offset)
    if field(0, "shoff") >= size:
        for name in ("shoff", "shnum", "shstrndx"):
            set_field(0, name, 0)
    return data[:size]


def main(argv):
    args = argv[1:]
    drop_zeros = bool(args) and args[0] == "-z"
    files = args[1:] if drop_zeros else args
    if not files or any(name.startswith("-") for name in files):
        print("usage: sstrip.py [-z] FILE...", file=sys.stderr)
        return 2
    status = 0
    for name in files:
        with open(name, "rb") as f:
            data = bytearray(f.read())
        try:
            stripped = sstrip(data, drop_zeros)
        except NotStrippable as why:
            print(f"sstrip.py: {name}: {why}; left as it was", file=sys.stderr)
            status = 1
            continue
        with open(name, "r+b") as f:
            f.write(stripped)
            f.truncate()
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
