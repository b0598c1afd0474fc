"""The guide and the pages of docs/: every relative link resolves, to a file
of the repository and, with a #part, to a heading of that file; the README
stays a guide of at most 250 lines."""
import glob
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from script_runs import ROOT  # noqa: E402

LINK_RE = re.compile(r"\]\(([^)\s]+)\)")
README_LINES = 250


def pages():
    names = ["README.md", "tools/README.md", "strategies/README.md"]
    names += sorted(os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, "docs", "*.md")))
    return names


def anchors(path):
    """The #parts of a Markdown file's headings, as GitHub makes them."""
    out, seen = set(), {}
    with open(path) as f:
        for line in f:
            m = re.match(r"^#{1,6} (.*?)\s*$", line)
            if not m:
                continue
            slug = re.sub(r"[^\w\- ]", "", m.group(1).lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            out.add(slug if n == 0 else "%s-%d" % (slug, n))
    return out


def links(path):
    """(line number, target) of every link outside fenced code blocks."""
    out = []
    with open(path) as f:
        fenced = False
        for i, line in enumerate(f, 1):
            if line.startswith("```"):
                fenced = not fenced
                continue
            if fenced:
                continue
            out += [(i, t) for t in LINK_RE.findall(line)]
    return out


def broken(name):
    """The links of one page that do not resolve, as 'page:line: target'."""
    path = os.path.join(ROOT, name)
    bad = []
    for line, target in links(path):
        if re.match(r"^[a-z]+:", target):
            continue    # a web address
        file, _, part = target.partition("#")
        dest = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
        if not os.path.exists(dest) or not dest.startswith(ROOT + os.sep):
            bad.append("%s:%d: %s (no such file)" % (name, line, target))
        elif part and (os.path.isdir(dest) or part not in anchors(dest)):
            bad.append("%s:%d: %s (no such heading)" % (name, line, target))
    return bad


class DocLinksTest(unittest.TestCase):
    def test_every_relative_link_resolves(self):
        bad = [b for name in pages() for b in broken(name)]
        self.assertEqual(bad, [])

    def test_every_page_of_docs_is_in_its_index(self):
        with open(os.path.join(ROOT, "docs", "README.md")) as f:
            index = {t.partition("#")[0] for t in LINK_RE.findall(f.read())}
        pages_ = {os.path.basename(p) for p in glob.glob(os.path.join(ROOT, "docs", "*.md"))} - {"README.md"}
        self.assertEqual(sorted(pages_ - index), [])

    def test_the_readme_is_a_guide(self):
        with open(os.path.join(ROOT, "README.md")) as f:
            self.assertLessEqual(len(f.read().splitlines()), README_LINES)

    def test_the_checker_finds_what_is_broken(self):
        # A page of its own with one link of each kind.
        import tempfile
        with tempfile.TemporaryDirectory(dir=ROOT) as d:
            page = os.path.join(d, "p.md")
            with open(page, "w") as f:
                f.write("# A title\n## Two `words`: here\n[a](p.md#a-title) [b](p.md#two-words-here) "
                        "[c](#a-title) [d](missing.md) [e](p.md#nothing) [f](https://example.org/x)\n"
                        "```\n[g](in-code.md)\n```\n")
            name = os.path.relpath(page, ROOT)
            self.assertEqual(broken(name), ["%s:3: missing.md (no such file)" % name,
                                            "%s:3: p.md#nothing (no such heading)" % name])


if __name__ == "__main__":
    unittest.main()
