#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""check_imports.py OBJDUMP DLL LIST x86|x64

Reads the import table of DLL with OBJDUMP -p and fails on every import
that LIST (kiv_lang_imports.txt) does not hold for the architecture, on an
import by ordinal, on a listed entry the oldest supported Windows lacks
(Windows XP; for x64 Windows XP x64 Edition; for x86 also Windows 98, whose
kernel32 must at least export the name) and on a subsystem version newer
than that Windows loads. Prints what it checked; exits 0 when everything
holds, 1 otherwise, 2 on bad arguments or an unreadable list.
"""
import re
import subprocess
import sys

# The NT versions a listed entry may name, oldest first; XP is the floor.
NT_VERSIONS = ["NT3.1", "NT3.5", "NT4", "2000", "XP"]
NINE_X = {"yes", "stub", "-"}
# The newest subsystem version each architecture's oldest Windows loads:
# 4.0 for 95/98 (which also covers XP's 5.1), 5.2 for XP x64.
MAX_SUBSYSTEM = {"x86": (4, 0), "x64": (5, 2)}


def read_list(path):
    """{(dll lower-case, function): (arch, nt, nine_x)}; raises ValueError."""
    entries = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) not in (5, 6) or (len(fields) == 6 and fields[5] != "ansi"):
                raise ValueError("%s:%d: not DLL FUNCTION ARCH NT 9X [ansi]" % (path, number))
            dll, function, arch, nt, nine_x = fields[:5]
            if arch not in ("any", "x86", "x64") or nine_x not in NINE_X:
                raise ValueError("%s:%d: bad architecture or 9x column" % (path, number))
            key = (dll.lower(), function)
            if key in entries:
                raise ValueError("%s:%d: %s listed twice" % (path, number, function))
            entries[key] = (arch, nt, nine_x)
    return entries


def read_imports(objdump, dll):
    """([(dll lower-case, function or None for an ordinal)], subsystem version)."""
    out = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                         text=True).stdout
    imports = []
    current = None
    major = minor = None
    for line in out.splitlines():
        m = re.match(r"^\s*DLL Name: (\S+)", line)
        if m:
            current = m.group(1).lower()
            continue
        m = re.match(r"^(Major|Minor)SubsystemVersion\s+(\d+)", line)
        if m:
            if m.group(1) == "Major":
                major = int(m.group(2))
            else:
                minor = int(m.group(2))
            continue
        if current is None:
            continue
        if not line.strip():
            current = None
            continue
        # "\t<vma>\t <hint>  <name>" for a name, "<vma>\t <ordinal>  <none>"
        # for an ordinal.
        m = re.match(r"^\s*([0-9a-f]+)\s+(\d+)\s+(\S+)", line)
        if m:
            name = m.group(3)
            imports.append((current, None if name == "<none>" else name))
    return imports, (major, minor)


def main(argv):
    if len(argv) != 5 or argv[4] not in ("x86", "x64"):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    objdump, dll, list_path, arch = argv[1:]
    try:
        allowed = read_list(list_path)
    except (OSError, ValueError) as e:
        print("check_imports.py: %s" % e, file=sys.stderr)
        return 2
    imports, subsystem = read_imports(objdump, dll)
    problems = []
    if not imports:
        problems.append("no imports read (is %s a DLL?)" % dll)
    for module, function in imports:
        if function is None:
            problems.append("%s: an import by ordinal" % module)
            continue
        entry = allowed.get((module, function))
        if entry is None or entry[0] not in ("any", arch):
            problems.append("%s!%s is not in %s" % (module, function, list_path))
            continue
        _, nt, nine_x = entry
        if nt not in NT_VERSIONS:
            problems.append("%s!%s needs Windows %s, newer than XP" % (module, function, nt))
        if arch == "x86" and nine_x == "-":
            problems.append("%s!%s is not exported by Windows 98" % (module, function))
    if None in subsystem or subsystem > MAX_SUBSYSTEM[arch]:
        problems.append("subsystem version %s, newer than %d.%d" %
                        (subsystem, *MAX_SUBSYSTEM[arch]))
    print("check_imports.py: %s: %d imports from %s, subsystem %s.%s" %
          (dll, len(imports), ", ".join(sorted({m for m, _ in imports})),
           subsystem[0], subsystem[1]))
    for p in problems:
        print("check_imports.py: %s: %s" % (dll, p), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
