#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""pe_version.py FILE VERSION LICENSE [--manifest]

Reads the version resource of a Windows binary (a PE file) back and checks
it: the fixed file and product versions are VERSION (MAJOR.MINOR.PATCH, a
fourth part of 0), the strings FileVersion and ProductVersion are VERSION,
ProductName is kiv_lang, OriginalFilename is FILE's name, LegalCopyright is
the copyright line of LICENSE, CompanyName is the holder that line names
("Copyright (c) 2026 NAME" gives NAME) and FileDescription is not empty. With
--manifest the binary must also carry a manifest (resource type 24, id 1)
that sets the process code page to UTF-8. Prints what it found; exits 0 when
everything matches, 1 otherwise, 2 on a file it cannot read as a PE file.
"""
import os
import re
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24


class PeError(Exception):
    pass


def u16(data, at):
    if at + 2 > len(data):
        raise PeError("truncated at %d" % at)
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    if at + 4 > len(data):
        raise PeError("truncated at %d" % at)
    return struct.unpack_from("<I", data, at)[0]


def resources(data):
    """{type: {name: bytes}} of the resource section (first language)."""
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    sections = u16(data, pe + 6)
    opt_size = u16(data, pe + 20)
    opt = pe + 24
    magic = u16(data, opt)
    dirs = opt + (96 if magic == 0x10B else 112 if magic == 0x20B else -1)
    if dirs < opt:
        raise PeError("unknown optional header 0x%x" % magic)
    res_rva = u32(data, dirs + 2 * 8)
    if res_rva == 0:
        return {}
    table = opt + opt_size

    def offset(rva):
        for i in range(sections):
            s = table + 40 * i
            vsize, vaddr, rsize, raw = struct.unpack_from("<IIII", data, s + 8)
            if vaddr <= rva < vaddr + max(vsize, rsize):
                return raw + (rva - vaddr)
        raise PeError("RVA 0x%x outside every section" % rva)

    base = offset(res_rva)

    def entries(at):
        named, ids = u16(data, at + 12), u16(data, at + 14)
        for i in range(named + ids):
            e = at + 16 + 8 * i
            yield u32(data, e), u32(data, e + 4)

    out = {}
    for type_id, type_off in entries(base):
        if not type_off & 0x80000000:
            continue
        for name_id, name_off in entries(base + (type_off & 0x7FFFFFFF)):
            node = base + (name_off & 0x7FFFFFFF)
            if name_off & 0x80000000:
                langs = list(entries(node))
                if not langs:
                    continue
                node = base + langs[0][1]
            rva, size = u32(data, node), u32(data, node + 4)
            start = offset(rva)
            out.setdefault(type_id, {})[name_id] = data[start:start + size]
    return out


def node(data, at):
    """One version-info node: (key, value bytes, is text, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    if length < 6 or at + length > len(data):
        raise PeError("bad version node at %d" % at)
    end = at + length
    key_at = at + 6
    key_end = key_at
    while u16(data, key_end) != 0:
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        c = node(data, child)
        children.append(c)
        child = (c[4] + 3) & ~3
    return key, value, kind == 1, children, end


def main(argv):
    args = [a for a in argv[1:] if a != "--manifest"]
    want_manifest = "--manifest" in argv[1:]
    if len(args) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    path, version, license_path = args
    try:
        with open(path, "rb") as f:
            res = resources(f.read())
        info = res.get(RT_VERSION, {}).get(1)
        if info is None:
            raise PeError("no version resource")
        key, fixed, _, children, _ = node(info, 0)
    except (OSError, PeError, struct.error) as e:
        print("pe_version.py: %s: %s" % (path, e), file=sys.stderr)
        return 2
    with open(license_path, encoding="utf-8") as f:
        copyright_line = next(l.strip() for l in f if l.startswith("Copyright "))
    holder = re.sub(r"^Copyright +(\([cC]\) +)?[0-9, -]* +", "", copyright_line)

    problems = []
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or u32(fixed, 0) != 0xFEEF04BD:
        problems.append("no fixed version record")
    else:
        parts = [int(p) for p in version.split(".")] + [0, 0, 0]
        ms = (parts[0] << 16) | parts[1]
        ls = (parts[2] << 16) | parts[3]
        for name, at in (("file", 8), ("product", 16)):
            got = (u32(fixed, at), u32(fixed, at + 4))
            shown = "%d.%d.%d.%d" % (got[0] >> 16, got[0] & 0xFFFF,
                                     got[1] >> 16, got[1] & 0xFFFF)
            print("fixed %s version: %s" % (name, shown))
            if got != (ms, ls):
                problems.append("fixed %s version %s" % (name, shown))

    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[3]:
                for entry in table[3]:
                    strings[entry[0]] = entry[1].decode("utf-16-le").rstrip("\0")
    for k in sorted(strings):
        print("%s: %s" % (k, strings[k]))
    expected = {
        "FileVersion": version,
        "ProductVersion": version,
        "ProductName": "kiv_lang",
        "OriginalFilename": os.path.basename(path),
        "LegalCopyright": copyright_line,
        "CompanyName": holder,
    }
    for k, v in expected.items():
        if strings.get(k) != v:
            problems.append("%s is %r, not %r" % (k, strings.get(k), v))
    if not strings.get("FileDescription"):
        problems.append("no FileDescription")

    if want_manifest:
        manifest = res.get(RT_MANIFEST, {}).get(1, b"").decode("utf-8", "replace")
        if "<activeCodePage" not in manifest or ">UTF-8<" not in manifest:
            problems.append("no manifest setting the UTF-8 code page")
        else:
            print("manifest: UTF-8 code page")

    for p in problems:
        print("pe_version.py: %s: %s" % (path, p), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
