#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""run-win32-self-test.py WINDOWS_BUILD_DIR NATIVE_BUILD_DIR

Runs `kivnotes_win32.exe --self-test TAG` of a mingw build under Wine, on a
virtual X server (Xvfb, through xvfb-run when DISPLAY is unset), for every
example language and pseudo-language, and compares each line the window
reads back with what the language files hold, as the native kivlang of
NATIVE_BUILD_DIR answers (`get`, `get --count 3`, `list --json`,
`find-file`). The 32-bit build runs three times: with Wine's default
Windows version, as Windows XP and as Windows 98 (a Wine prefix each), and
the program must report that version. Exits 0 when every run matches, 1 on
a difference, 2 on bad arguments or a missing program.
"""
import json
import os
import pwd
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# The ids the window shows, in the order the self-test reads them back.
TITLE = "Untitled - Kiv Notes"
MENUS = [("File", ["New", "Quit"]),
         ("Edit", ["Cut", "Copy", "Paste", "Select all"]),
         ("Language", None),
         ("Help", ["Manual", "About Kiv Notes"])]
DIALOG = ["About Kiv Notes",
          "Kiv Notes shows kiv_lang switching languages while it runs.",
          "button\x04Close"]
NOTES = 3  # the sample notes: three lines
GREETING = "Hello, {name}!"  # {name}: the user's name, Wine's Unix login
RIGHT_TO_LEFT = {"ar", "ar-xb"}
# Wine's Windows version setting and what GetVersion answers under it.
VERSIONS = {None: None, "winxp": "5.1 NT", "win98": "4.10 9x"}


def fail(message):
    print("run-win32-self-test.py: " + message, file=sys.stderr)
    sys.exit(1)


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    return ""


def native(kivlang, *args, findings_ok=False):
    result = subprocess.run([kivlang, *args], capture_output=True, text=True,
                            env={**os.environ, "LC_ALL": "C.UTF-8"})
    # kivlang get exits 1 when an id is missing, which it marks.
    if result.returncode != 0 and not (findings_ok and result.returncode == 1):
        fail("kivlang %s failed: %s" % (" ".join(args), result.stderr))
    return result.stdout


def native_strings(kivlang, langs, tag, ids, count=None):
    """{id: text} of `kivlang get` (ids printed with \\x04 for U+0004); a
    missing id gives the id itself, the English text the program shows."""
    args = ["get", langs, tag, *ids]
    if count is not None:
        args += ["--count", str(count)]
    out = {}
    lines = native(kivlang, *args, findings_ok=True).splitlines()
    if not lines or not lines[0].startswith("language "):
        fail("kivlang get %s: no language line" % tag)
    for line in lines[1:]:
        key, _, text = line.partition("\t")
        key = key.replace("\\x04", "\x04")
        # The English text of a context's id ("button\x04Close") is the part
        # after the context.
        out[key] = key.split("\x04")[-1] if text == "(missing)" else text
    return out


def label(entry):
    """The Language menu's label of a `kivlang list --json` entry."""
    native_name = entry["nativeLang"] or entry["tag"]
    english = entry["englishLang"]
    if entry["nativeSubLang"]:
        native_name += ", " + entry["nativeSubLang"]
    if entry["englishSubLang"]:
        english += ", " + entry["englishSubLang"]
    if not english or english == native_name:
        return native_name
    return "%s (%s)" % (native_name, english)


def expected_lines(kivlang, langs, manuals, catalog, tag, version):
    # The native answers from a directory holding the one file: in the whole
    # catalog the library's best match for "de" is "de-ch", where the
    # program picks the entry of exactly the tag asked for.
    alone = os.path.join(os.path.dirname(langs), "alone-" + tag)
    if not os.path.isdir(alone):
        os.makedirs(alone)
        shutil.copy(os.path.join(langs, "kivnotes_%s.kivLang" % tag), alone)
    ids = [TITLE] + [m for menu in MENUS for m in [menu[0]] + (menu[1] or [])]
    ids += DIALOG + [GREETING]
    texts = native_strings(kivlang, alone, tag, ids)
    status = native_strings(kivlang, alone, tag, ["%d note"], NOTES)["%d note"]
    if status == "%d note":  # missing: the English plural
        status = "%d notes"
    manual = native(kivlang, "find-file", manuals, "manual_", ".txt",
                    "--lang", tag).strip()
    lines = ["title: " + texts[TITLE]]
    for title, items in MENUS:
        lines.append("menu: " + texts[title])
        if items is None:
            for entry in catalog:
                mark = "[x] " if entry["tag"] == tag else "[ ] "
                lines.append("language: " + mark + label(entry))
        else:
            lines += ["menu: " + texts[i] for i in items]
    lines.append("status: " + status.replace("%d", str(NOTES)))
    user = pwd.getpwuid(os.getuid()).pw_name
    lines.append("greeting: " + texts[GREETING].replace("{name}", user))
    lines += ["dialog: " + texts[d] for d in DIALOG]
    lines.append("manual: " + os.path.basename(manual))
    lines.append("rtl: " + ("yes" if tag in RIGHT_TO_LEFT else "no"))
    return lines, VERSIONS[version]


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    build, native_build = (os.path.abspath(a) for a in argv[1:])
    if not os.environ.get("DISPLAY"):
        if shutil.which("xvfb-run") is None:
            print("run-win32-self-test.py: no DISPLAY and no xvfb-run "
                  "(Debian: xvfb)", file=sys.stderr)
            return 2
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
                                sys.executable, *argv])
    kivlang = os.path.join(native_build, "tools", "kivlang")
    exe = os.path.join(build, "examples", "win32", "kivnotes_win32.exe")
    for path in (kivlang, exe):
        if not os.path.exists(path):
            print("run-win32-self-test.py: %s is missing" % path, file=sys.stderr)
            return 2
    # The Wine architecture the build runs its programs with (KivWine.cmake).
    emulator_of_build = cache_value(build, "CMAKE_CROSSCOMPILING_EMULATOR")
    arch = "win64" if ";win64;" in emulator_of_build else "win32"

    work = os.path.join(build, "win32-self-test")
    shutil.rmtree(work, ignore_errors=True)
    langs = os.path.join(work, "langs")
    os.makedirs(langs)
    # The shipped languages and the pseudo-languages in one catalog, so that
    # the program can start in en-us and switch to any of them.
    for sub in ("lang", "pseudo"):
        d = os.path.join(build, "examples", sub)
        for name in sorted(os.listdir(d)):
            if name.endswith(".kivLang"):
                shutil.copy(os.path.join(d, name), langs)
    manuals = os.path.join(SOURCE, "examples", "manuals")
    catalog = json.loads(native(kivlang, "list", langs, "--json",
                                "--prefix", "kivnotes_", "--app", "kivnotes"))
    tags = [entry["tag"] for entry in catalog]
    for wanted in ("en-us", "de", "de-ch", "fr", "ja", "ar", "ar-xb", "en-xa"):
        if wanted not in tags:
            fail("the catalog lacks %s" % wanted)

    versions = [None, "winxp", "win98"] if arch == "win32" else [None]
    runs = 0
    for version in versions:
        prefix = os.path.join(work, "wineprefix-" + (version or "default"))
        emulator = ["/bin/sh", os.path.join(SOURCE, "cmake", "wine-run.sh"),
                    arch, prefix]
        if version is not None:
            subprocess.run(emulator + ["reg", "add", "HKCU\\Software\\Wine",
                                       "/v", "Version", "/d", version, "/f"],
                           check=True, capture_output=True)
        for tag in tags:
            want, windows = expected_lines(kivlang, langs, manuals, catalog,
                                           tag, version)
            result = subprocess.run(
                emulator + [exe, "--lang-dir", wine_path(langs), "--manuals",
                            wine_path(manuals), "--self-test", tag],
                capture_output=True, timeout=180, stdin=subprocess.DEVNULL)
            what = "%s, Windows %s" % (tag, version or "default")
            if result.returncode != 0:
                fail("%s: exit status %d: %s" % (what, result.returncode,
                                                  result.stderr.decode(errors="replace")))
            got = result.stdout.decode("utf-8").splitlines()
            system = [l for l in got if l.startswith("windows: ")]
            got = [l for l in got if not l.startswith("windows: ")]
            if got != want:
                for w, g in zip(want + [""] * len(got), got + [""] * len(want)):
                    if w != g:
                        print("  want %r\n  got  %r" % (w, g), file=sys.stderr)
                fail("%s: the window shows other texts than the files hold" % what)
            if len(system) != 1 or (windows and system[0] != "windows: " + windows):
                fail("%s: the program saw %r" % (what, system))
            print("run-win32-self-test.py: %s (%s): %d lines as the files hold, %s"
                  % (what, arch, len(got), system[0]))
            runs += 1
        subprocess.run(["/usr/lib/wine/wineserver64", "-k"],
                       env={**os.environ, "WINEPREFIX": prefix},
                       capture_output=True)
    print("run-win32-self-test.py: %d self-tests passed" % runs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
