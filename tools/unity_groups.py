#!/usr/bin/env python3
"""Groups a target's sources into unity batches that can share one unit.

Two sources may not share a batch when both give a file-local name (in an
anonymous namespace, `static`, a namespace-scope `const`/`constexpr`, or a
using-declaration) the same spelling: in one unit the second is a
redefinition. Sources share a batch only with sources that make the same
file-scope using-directives. A source that defines macros (they would reach
the sources after it), or one that names a word given with --alone-if-uses (a
container entry a higher layer defines: in a batch, its reference would reach
programs that link the batch's layer without that one), compiles on its own.

The reading is textual and deliberately over-cautious: a false clash only
costs a batch, a missed one a "redefinition" error naming both files (give the
helper a distinct name, or reconfigure).

With --programs the sources are test programs: a program with a main() of
its own compiles alone, and names at global namespace scope count as
file-local too (a test's classes and helpers live there).

Usage: unity_groups.py --size N [--programs] [--alone-if-uses WORD ...] -- SOURCE ...
Prints "SOURCE|GROUP" lines for the sources that join a batch.
"""

import argparse
import os
import re
import sys

DECL = re.compile(
    r"(?:template\s*<[^>]*>\s*)?(?:static\s+|inline\s+|constexpr\s+|const\s+|consteval\s+)*"
    r"(?:(?:struct|class|union|enum(?:\s+class)?|using)\s+(\w+)"
    r"|[\w:<>,\s\*&]+?[\s\*&](\w+)\s*(?:\(|=|\[|\{|;))")
NOT_NAMES = {"return", "if", "for", "while", "switch", "else", "namespace", "operator"}
STRINGS = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


MAIN = re.compile(r"^\s*int\s+main\s*\(", re.M)


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def program_names(path, seen=None):
    """A test program's names, with those of the fixture headers beside it:
    a header's name is the same entity in every program that includes it."""
    names, macros, usings = local_names(path, True)
    seen = set() if seen is None else seen
    with open(path, encoding="utf-8", errors="replace") as f:
        included = INCLUDE.findall(f.read())
    for header in included:
        header_path = os.path.normpath(os.path.join(os.path.dirname(path), header))
        if not header.endswith(".h") or not os.path.isfile(header_path) or header_path in seen:
            continue
        seen.add(header_path)
        inner, inner_macros, inner_usings = program_names(header_path, seen)
        names |= {name.split("=", 1)[0] + "=" + header_path + ":" + name for name in inner}
        usings |= inner_usings
        # A fixture's macros are the same in every program that includes it;
        # its global aliases may still shadow another program's names.
        macros = macros or inner_macros == "alias"
    return names, macros, frozenset(usings)


def local_names(path, programs=False):
    """Returns (names, has_macros, using_directives); has_macros is "alias"
    where a program's global alias or metatype declaration keeps it alone."""
    names, macros, usings = set(), False, set()
    stack = []  # "anon", "ns" or "other", one per open brace
    in_comment = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw
            if in_comment:
                if "*/" not in line:
                    continue
                line = line.split("*/", 1)[1]
                in_comment = False
            line = STRINGS.sub('""', line.split("//", 1)[0])
            if "/*" in line:
                before, _, after = line.partition("/*")
                if "*/" not in after:
                    in_comment = True
                line = before
            stripped = line.strip()
            if stripped.startswith("#"):
                if re.match(r"#\s*define\s", stripped):
                    macros = macros or True
                continue
            at_namespace_scope = all(kind in ("ns", "anon") for kind in stack)
            using = re.match(r"using\s+namespace\s+([\w:]+)\s*;", stripped)
            if at_namespace_scope and using and not using.group(1).endswith("literals"):
                usings.add(using.group(1))
            # A using-declaration at namespace scope names a local as well.
            declared = re.match(r"using\s+(?:typename\s+)?[\w:]*::(\w+)\s*;", stripped)
            if at_namespace_scope and declared:
                names.add(declared.group(1))
            if programs:
                stripped = re.sub(r"^(\[\[[^\]]*\]\]\s*)+", "", stripped)
            # In one unit a program's using-declaration may repeat another's
            # word for word.
            alias = re.match(r"using\s+(?:typename\s+)?[\w:]*::(\w+)\s*;", stripped)
            if programs and not stack and alias and not using:
                names.discard(alias.group(1))
                names.add(alias.group(1) + "=" + " ".join(stripped.split()))
                continue
            # A global alias may shadow a name a header of another program
            # brings in (-Wshadow), and a metatype declared here may be one a
            # header declares too: such a program compiles alone.
            if programs and not stack and (re.match(r"using\s+\w+\s*=", stripped)
                                           or stripped.startswith("Q_DECLARE_METATYPE(")):
                macros = macros or "alias"
                continue
            if at_namespace_scope and stripped:
                file_local = ("anon" in stack or stripped.startswith(("static ", "const ", "constexpr "))
                              or (programs and not stack)) \
                    and not stripped.startswith(("extern ", "namespace"))
                if file_local:
                    match = DECL.match(stripped)
                    if match:
                        name = match.group(1) or match.group(2)
                        if name and name not in NOT_NAMES:
                            names.add(name)
            for ch in line:
                if ch == "{":
                    if re.search(r"\bnamespace\s*\{", line):
                        stack.append("anon")
                    elif re.search(r"\bnamespace\s+[\w:]+\s*\{", line):
                        stack.append("ns")
                    else:
                        stack.append("other")
                elif ch == "}" and stack:
                    stack.pop()
    return names, macros, frozenset(usings)


def mentions(path, words):
    if not words:
        return False
    pattern = re.compile(r"\b(?:" + "|".join(map(re.escape, words)) + r")\b")
    with open(path, encoding="utf-8", errors="replace") as f:
        return bool(pattern.search(f.read()))


def clash(taken, names):
    """Two names clash unless they are the same alias ("word=text")."""
    spelled = {name.split("=", 1)[0] for name in taken}
    return any(name not in taken and name.split("=", 1)[0] in spelled for name in names) \
        or any(name.split("=", 1)[0] in spelled for name in names if "=" not in name and name in taken)


def has_main(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return bool(MAIN.search(f.read()))


def group(sources, size, entries=(), programs=False):
    groups = []  # [names, using directives, members]
    out = []
    for source in sorted(sources):
        if mentions(source, entries) or (programs and has_main(source)):
            continue
        names, macros, usings = program_names(source) if programs else local_names(source)
        if macros:
            continue
        # A using-directive stays in force for the sources after it in the
        # unit: only sources that make the same ones share a batch.
        for index, (taken, directives, members) in enumerate(groups):
            if len(members) < size and directives == usings and not clash(taken, names):
                taken |= names
                members.append(source)
                out.append((source, index))
                break
        else:
            groups.append([set(names), usings, [source]])
            out.append((source, len(groups) - 1))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, required=True)
    parser.add_argument("--programs", action="store_true")
    parser.add_argument("--alone-if-uses", nargs="*", default=[], dest="entries")
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()
    sources = [s for s in args.sources if s.endswith(".cpp")]
    for source, index in group(sources, args.size, args.entries, args.programs):
        print(f"{source}|{index}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
