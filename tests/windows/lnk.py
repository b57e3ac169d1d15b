#!/usr/bin/env python3
"""Reads a Windows shortcut (.lnk, the Shell Link binary format) and prints
where it points.

    lnk.py FILE.lnk            every field found, one "name=value" a line
    lnk.py FILE.lnk FIELD      the value of one field only (empty if absent)

Fields: target, arguments, working_dir, name, relative_path, icon_location,
show_command. The target comes from the link's LinkInfo (local base path
and common path suffix); a link without LinkInfo gives it from its item ID
list (the drive and the folder and file names in it). Strings are read as
UTF-16 when the link says it is Unicode, otherwise in the code page given
with --codepage (cp932, the Japanese Windows code page, unless told).

Exit status: 0 read, 1 not a shortcut or broken, 2 wrong arguments.
Only Python's standard library is used.
"""

import struct
import sys

HEADER_SIZE = 0x4C
# The class ID of a shell link, {00021401-0000-0000-C000-000000000046}.
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")

HAS_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
HAS_NAME = 0x4
HAS_RELATIVE_PATH = 0x8
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80
FORCE_NO_LINK_INFO = 0x100

VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1
COMMON_NETWORK_RELATIVE_LINK = 0x2

FIELDS = ("target", "arguments", "working_dir", "name", "relative_path", "icon_location", "show_command")


class LinkError(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data

    def need(self, offset, size, what):
        if offset < 0 or offset + size > len(self.data):
            raise LinkError(f"{what} runs past the end of the file (offset {offset}, {size} bytes, "
                            f"file {len(self.data)} bytes)")

    def u16(self, offset, what):
        self.need(offset, 2, what)
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset, what):
        self.need(offset, 4, what)
        return struct.unpack_from("<I", self.data, offset)[0]

    def cstring(self, offset, end, codepage, what):
        """A NUL-ended string of single or double bytes in the code page."""
        if offset >= end:
            raise LinkError(f"{what} starts outside its block")
        stop = self.data.find(b"\0", offset, end)
        if stop < 0:
            raise LinkError(f"{what} has no terminating NUL inside its block")
        return decode(self.data[offset:stop], codepage, what)

    def wstring(self, offset, end, what):
        """A NUL-ended UTF-16LE string."""
        if offset >= end:
            raise LinkError(f"{what} starts outside its block")
        pos = offset
        while pos + 1 < end:
            if self.data[pos] == 0 and self.data[pos + 1] == 0:
                return decode(self.data[offset:pos], "utf-16-le", what)
            pos += 2
        raise LinkError(f"{what} has no terminating NUL inside its block")


def decode(raw, codepage, what):
    try:
        return raw.decode(codepage)
    except UnicodeDecodeError as error:
        raise LinkError(f"{what} is not valid {codepage}: {error}") from None


def read_link_info(reader, start, codepage):
    """The target path from a LinkInfo structure at start; returns (path, size)."""
    size = reader.u32(start, "LinkInfoSize")
    header = reader.u32(start + 4, "LinkInfoHeaderSize")
    if size < 0x1C or header < 0x1C or header > size:
        raise LinkError(f"LinkInfo sizes make no sense (size {size}, header {header})")
    reader.need(start, size, "LinkInfo")
    end = start + size
    flags = reader.u32(start + 8, "LinkInfoFlags")
    local_base_offset = reader.u32(start + 16, "LocalBasePathOffset")
    suffix_offset = reader.u32(start + 24, "CommonPathSuffixOffset")
    unicode_base_offset = unicode_suffix_offset = 0
    if header >= 0x24:
        unicode_base_offset = reader.u32(start + 28, "LocalBasePathOffsetUnicode")
        unicode_suffix_offset = reader.u32(start + 32, "CommonPathSuffixOffsetUnicode")
    if not flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
        if flags & COMMON_NETWORK_RELATIVE_LINK:
            raise LinkError("the link points into a network share, not to a local file")
        return None, size
    if unicode_base_offset:
        base = reader.wstring(start + unicode_base_offset, end, "LocalBasePathUnicode")
    else:
        base = reader.cstring(start + local_base_offset, end, codepage, "LocalBasePath")
    suffix = ""
    if unicode_suffix_offset:
        suffix = reader.wstring(start + unicode_suffix_offset, end, "CommonPathSuffixUnicode")
    elif suffix_offset:
        suffix = reader.cstring(start + suffix_offset, end, codepage, "CommonPathSuffix")
    if suffix and base and not base.endswith("\\"):
        base += "\\"
    return base + suffix, size


def item_name(item, codepage):
    """The name that one shell item of an ID list adds to the path, or None."""
    if len(item) < 1:
        return None
    kind = item[0]
    if kind == 0x1F:
        # A root folder given by its class ID (the computer, the desktop).
        return None
    if kind & 0x70 == 0x20:
        # A volume: "C:\" in single bytes.
        text = item[1:].split(b"\0", 1)[0]
        return decode(text, codepage, "volume item").rstrip("\\")
    if kind & 0x70 == 0x30:
        # A file or folder entry: an 8.3 name, then an extension block whose
        # Unicode long name is the real one.
        if len(item) < 12:
            raise LinkError("a file entry item is too short")
        short_end = item.find(b"\0", 12)
        if short_end < 0:
            raise LinkError("a file entry item has no short name")
        short = decode(item[12:short_end], codepage, "short name")
        ext = short_end + 1
        if ext % 2:
            ext += 1
        long_name = extension_long_name(item, ext)
        return long_name if long_name else short
    raise LinkError(f"the item ID list holds an item of unknown kind 0x{kind:02x}")


def extension_long_name(item, ext):
    """The long name from a shell item's 0xBEEF0004 extension block, or None."""
    if ext + 8 > len(item):
        return None
    size, version, signature = struct.unpack_from("<HHI", item, ext)
    if signature != 0xBEEF0004 or ext + size > len(item):
        return None
    # The long name follows a header whose length grows with the version.
    name_at = ext + (18 if version < 7 else 26 if version < 8 else 30 if version < 9 else 34)
    stop = name_at
    while stop + 1 < ext + size and (item[stop] or item[stop + 1]):
        stop += 2
    if stop + 1 >= ext + size:
        return None
    return decode(item[name_at:stop], "utf-16-le", "long name")


def read_id_list(reader, start, codepage):
    """The path spelled by the items of a LinkTargetIDList; returns (path, size)."""
    size = reader.u16(start, "IDListSize")
    reader.need(start + 2, size, "IDList")
    end = start + 2 + size
    pos = start + 2
    parts = []
    while True:
        item_size = reader.u16(pos, "ItemIDSize")
        if item_size == 0:
            break
        if item_size < 2 or pos + item_size > end:
            raise LinkError(f"an item of the ID list has a bad size {item_size}")
        name = item_name(reader.data[pos + 2:pos + item_size], codepage)
        if name is not None:
            parts.append(name)
        pos += item_size
    if pos + 2 != end:
        raise LinkError("the ID list's terminal item is not at its end")
    path = "\\".join(parts) if parts else None
    if path and len(parts) == 1 and path.endswith(":"):
        path += "\\"
    return path, 2 + size


def read_link(data, codepage="cp932"):
    reader = Reader(data)
    if reader.u32(0, "HeaderSize") != HEADER_SIZE:
        raise LinkError("not a shortcut: the header size is not 0x4C")
    reader.need(0, HEADER_SIZE, "header")
    if data[4:20] != LINK_CLSID:
        raise LinkError("not a shortcut: the class ID is not that of a shell link")
    flags = reader.u32(20, "LinkFlags")
    show_command = reader.u32(60, "ShowCommand")
    fields = {"show_command": str(show_command)}
    pos = HEADER_SIZE

    id_list_target = None
    if flags & HAS_ID_LIST:
        id_list_target, size = read_id_list(reader, pos, codepage)
        pos += size
    link_info_target = None
    if flags & HAS_LINK_INFO and not flags & FORCE_NO_LINK_INFO:
        link_info_target, size = read_link_info(reader, pos, codepage)
        pos += size
    target = link_info_target or id_list_target
    if target is not None:
        fields["target"] = target

    unicode = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon_location")):
        if not flags & flag:
            continue
        count = reader.u16(pos, f"length of {name}")
        pos += 2
        width = 2 if unicode else 1
        reader.need(pos, count * width, name)
        raw = data[pos:pos + count * width]
        # The count should leave out a closing NUL, but Wine counts it in:
        # a NUL at the end is no part of the string either way.
        fields[name] = decode(raw, "utf-16-le" if unicode else codepage, name).rstrip("\0")
        pos += count * width
    return fields


def main(argv):
    # The names are Japanese whatever the locale of the shell that runs this.
    sys.stdout.reconfigure(encoding="utf-8")
    sys.stderr.reconfigure(encoding="utf-8")
    args = list(argv[1:])
    codepage = "cp932"
    if len(args) >= 2 and args[0] == "--codepage":
        codepage = args[1]
        del args[:2]
    if len(args) not in (1, 2) or (len(args) == 2 and args[1] not in FIELDS):
        print("usage: lnk.py [--codepage CP] FILE.lnk [" + "|".join(FIELDS) + "]", file=sys.stderr)
        return 2
    try:
        with open(args[0], "rb") as stream:
            data = stream.read()
        fields = read_link(data, codepage)
    except OSError as error:
        print(f"lnk.py: {args[0]}: {error.strerror}", file=sys.stderr)
        return 1
    except LinkError as error:
        print(f"lnk.py: {args[0]}: {error}", file=sys.stderr)
        return 1
    if len(args) == 2:
        print(fields.get(args[1], ""))
    else:
        for name in FIELDS:
            if name in fields:
                print(f"{name}={fields[name]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
