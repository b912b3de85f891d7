#!/usr/bin/env python3
"""The unity grouping keeps apart the sources that would break one unit:
clashing file-local names, differing using-directives, macros, and sources
that read an entry a higher layer defines; sources without clashes share."""

import subprocess
import sys
import tempfile
from pathlib import Path

SOURCES = {
    "a_css.cpp": "namespace app {\nnamespace {\nQString css(int v) { return {}; }\n}\n}\n",
    "b_css.cpp": "namespace app {\nnamespace {\nconst char* css(int v) { return \"\"; }\n}\n}\n",
    "c_plain.cpp": "namespace app {\nnamespace {\nint helper() { return 1; }\n}\nint shown() { return helper(); }\n}\n",
    "d_static.cpp": "static int helper() { return 2; }\n",
    "e_using.cpp": "namespace app {\nusing namespace gameview;\nint f() { return u(1); }\n}\n",
    "f_declared.cpp": "namespace app {\nusing gameview::u;\n}\n",
    "g_anon_u.cpp": "namespace app {\nnamespace {\nqreal u(qreal v) { return v; }\n}\n}\n",
    "h_macro.cpp": "#define PICK(a, b) (a)\nint g() { return PICK(1, 2); }\n",
    "i_entry.cpp": "void sync() { container.read(profileSyncProvider); }\n",
    "j_comment.cpp": "// namespace { int helper() {} }\n/* static int css(); */\nint k() { return 0; }\n",
}


def groups_of(tool, names):
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for name in names:
            path = Path(tmp) / name
            path.write_text(SOURCES[name])
            paths.append(str(path))
        out = subprocess.run([sys.executable, str(tool), "--size", "4",
                              "--alone-if-uses", "profileSyncProvider", "--", *paths],
                             check=True, capture_output=True, text=True).stdout
    group = {}
    for line in out.split():
        path, index = line.rsplit("|", 1)
        group[Path(path).name] = int(index)
    return group, out


def main():
    tool = Path(sys.argv[1])
    group, out = groups_of(tool, SOURCES)
    commented, _ = groups_of(tool, ["a_css.cpp", "j_comment.cpp"])

    failures = []
    def expect(ok, what):
        if not ok:
            failures.append(what)
    expect(group.get("a_css.cpp") != group.get("b_css.cpp"), "two anonymous css() helpers share a unit")
    expect(group.get("c_plain.cpp") != group.get("d_static.cpp"), "an anonymous and a static helper() share a unit")
    expect("h_macro.cpp" not in group, "a source defining a macro joined a batch")
    expect("i_entry.cpp" not in group, "a source reading a higher layer's entry joined a batch")
    expect(group.get("e_using.cpp") not in (group.get(n) for n in ("a_css.cpp", "g_anon_u.cpp")),
           "a using-directive shares a unit with sources that do not make it")
    expect(group.get("f_declared.cpp") != group.get("g_anon_u.cpp"), "a using-declaration of u shares a unit with an anonymous u")
    expect(commented.get("j_comment.cpp") == commented.get("a_css.cpp") == 0, "names in comments kept sources apart")
    expect(all(list(group.values()).count(i) <= 4 for i in set(group.values())), "a batch is over its size")
    if failures:
        print("FAIL:", "; ".join(failures), "\n", out)
        return 1
    print(f"unity groups: {len(group)} of {len(SOURCES)} sources batched, clashes kept apart")
    return 0


if __name__ == "__main__":
    sys.exit(main())
