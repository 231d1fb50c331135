#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Helpers of bilingual_proof.sh.
#
#   select COUNT         the catalogs to try, one path a line: the machine's
#                        .mo files grouped by their number of plural forms,
#                        taken in turn from each group (each group in a
#                        fixed order, one language at a time where it can),
#                        so that a sample covers every count the machine
#                        has; COUNT 0 lists all of them.
#   same A.json B.json [--contexts-dropped]
#                        two `kivlang dump` JSON files hold the same
#                        messages (header aside) and the same plural rule;
#                        with --contexts-dropped, B is a build of what
#                        po2xliff wrote, which has no place for a gettext
#                        context: a message of A with a context must be in
#                        B under its id without it (unless two of A's share
#                        that id, which po2xliff cannot keep apart).
#                        With --controls-dropped, B is a build of what
#                        po2xliff wrote, which leaves out every message
#                        with a control character XML cannot hold: A's
#                        such messages are not compared.
#                        With --bom-dropped, B is a build of what lconvert
#                        wrote, which drops every U+FEFF: A's texts are
#                        compared without it.
#   back ORIGINAL.mo BACK.mo [--contexts-dropped]
#                        every translation of ORIGINAL is in BACK, with
#                        the same forms (Python's own .mo reader); with
#                        --contexts-dropped, as above (xliff2po reads no
#                        context). The plural rule must be the catalog's,
#                        except with --rule-replaced (lconvert writes Qt's
#                        own rule for the language): then plural messages
#                        that differ only because Qt's rule has another
#                        number of forms exit 3, "apart".
# Each check prints one line and exits 1 when it fails.
import collections
import gettext
import glob
import json
import re
import sys


def plural_count(path):
    try:
        with open(path, "rb") as f:
            info = gettext.GNUTranslations(f).info()
    except Exception:
        return None
    m = re.search(r"nplurals\s*=\s*(\d+)", info.get("plural-forms", ""))
    return int(m.group(1)) if m else 2


def select(count):
    paths = sorted(glob.glob("/usr/share/locale/*/LC_MESSAGES/*.mo"))
    if count == 0 or count >= len(paths):
        return paths
    groups = collections.defaultdict(list)
    for p in paths:
        n = plural_count(p)
        if n is not None:
            groups[n].append(p)
    # Within a group, one catalog per language first, then the others.
    queues = {}
    for n, members in groups.items():
        seen, first, rest = set(), [], []
        for p in members:
            lang = p.split("/")[4]
            (rest if lang in seen else first).append(p)
            seen.add(lang)
        # Spread the first picks over the whole list, not its start.
        stride = max(1, len(first) // max(1, count // max(1, len(groups))))
        queues[n] = collections.deque(first[::stride] + first + rest)
    chosen, taken = [], set()
    while len(chosen) < count and any(queues.values()):
        for n in sorted(queues):
            while queues[n]:
                p = queues[n].popleft()
                if p not in taken:
                    taken.add(p)
                    chosen.append(p)
                    break
            if len(chosen) >= count:
                break
    return chosen


def messages(path):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    strings = doc.get("strings")
    if strings is None:
        strings = {}
        for table in doc.get("tables", []):
            for r in table.get("records") or []:
                strings[r["id"]] = r
    out = {}
    for key, value in strings.items():
        if key == "":
            continue
        local = value.get("local") if isinstance(value, dict) else value
        out[key] = local
    return out, doc.get("pluralForms")


def strip_contexts(table):
    counts = collections.Counter(k.split("\x04")[-1] for k in table)
    out = {}
    for key, value in table.items():
        bare = key.split("\x04")[-1]
        if counts[bare] == 1:
            out[bare] = value
    return out


def without_bom(value):
    if isinstance(value, str):
        return value.replace("\ufeff", "")
    if isinstance(value, list):
        return [without_bom(v) for v in value]
    return value


CONTROLS = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f]")


def has_controls(key, value):
    texts = [key] + (value if isinstance(value, list) else [value or ""])
    return any(CONTROLS.search(t or "") for t in texts)


def same(a, b, contexts_dropped, bom_dropped, controls_dropped):
    ma, ra = messages(a)
    mb, rb = messages(b)
    if controls_dropped:
        ma = {k: v for k, v in ma.items() if not has_controls(k, v)}
    if bom_dropped:
        ma = {without_bom(k): without_bom(v) for k, v in ma.items()}
    if contexts_dropped:
        ma = strip_contexts(ma)
        mb = {k: v for k, v in mb.items() if k in ma}
    problems = []
    # The rule matters to plural messages only (lconvert leaves a catalog's
    # rule out of a TS file when it has none).
    has_plurals = any(isinstance(v, list) for v in ma.values())
    if has_plurals and ra != rb:
        problems.append("plural rule %r, not %r" % (rb, ra))
    for key in sorted(set(ma) | set(mb)):
        if ma.get(key, "<none>") != mb.get(key, "<none>"):
            problems.append("%r: %r, not %r" % (key, mb.get(key, "<none>"),
                                                ma.get(key, "<none>")))
    if problems:
        print("differ: %d messages (%s)" % (len(problems), problems[0][:300]))
        return 1
    print("same: %d messages" % len(ma))
    return 0


def catalog(path):
    with open(path, "rb") as f:
        raw = gettext.GNUTranslations(f)._catalog
    out = {}
    for key, value in raw.items():
        if isinstance(key, tuple):
            out.setdefault(key[0], {})[key[1]] = value
        elif key != "":
            out[key] = value
    return out


def rule(path):
    with open(path, "rb") as f:
        forms = gettext.GNUTranslations(f).info().get("plural-forms", "")
    return re.sub(r"\s+", "", forms)


def form_count(text):
    m = re.search(r"nplurals=(\d+)", text)
    return int(m.group(1)) if m else 2


def back(original, returned, contexts_dropped, rule_replaced):
    a, b = catalog(original), catalog(returned)
    if contexts_dropped:
        a, b = strip_contexts(a), strip_contexts(b)
    # Forms past the catalog's own count are never reached under its rule
    # (lconvert adds an empty one where Qt knows more forms).
    def reached(value, like):
        if isinstance(value, dict) and isinstance(like, dict):
            return {i: value.get(i) for i in like}
        return value
    count_a, count_b = form_count(rule(original)), form_count(rule(returned))
    if not rule_replaced and rule(original) != rule(returned):
        print("plural rule %r, not %r" % (rule(returned), rule(original)))
        return 1
    lost = [k for k in sorted(a) if reached(b.get(k), a[k]) != a[k]]
    if lost and rule_replaced and count_a != count_b and all(
            isinstance(a[k], dict) for k in lost):
        # lconvert put Qt's own rule for the language in place of the
        # catalog's, with another number of forms: the plural messages
        # cannot come back form for form.
        print("apart: %d plural messages under Qt's rule of %d forms, not "
              "the catalog's %d" % (len(lost), count_b, count_a))
        return 3
    if lost:
        print("lost: %d of %d translations (%r: %r, not %r)" %
              (len(lost), len(a), lost[0][:80], b.get(lost[0]), a[lost[0]]))
        return 1
    print("back: %d translations" % len(a))
    return 0


def main(argv):
    dropped = "--contexts-dropped" in argv
    bom = "--bom-dropped" in argv
    args = [a for a in argv if not a.startswith("--")]
    if args[0] == "select":
        print("\n".join(select(int(args[1]))))
        return 0
    if args[0] == "same":
        return same(args[1], args[2], dropped, bom,
                    "--controls-dropped" in argv)
    if args[0] == "back":
        return back(args[1], args[2], dropped, "--rule-replaced" in argv)
    print("unknown command " + args[0], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
