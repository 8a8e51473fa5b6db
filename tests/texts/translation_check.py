#!/usr/bin/env python3
"""Fails when a visible text has no translation.

1. Every text of the table (texts/ui_texts.cpp, collected by lupdate as a translator's tools
   would) has a finished, non-empty translation in every texts/i18n/tavrilo_<code>.ts, and no
   translation is left for a text the table no longer holds.
2. No text in a language other than English sits in the window code as a literal of its own: a visible text goes
   through the table, or no translation can reach it.

usage: translation_check.py SOURCE_DIR LUPDATE
"""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import xml.etree.ElementTree as ET

# Folders of the program's windows; tools/ and tests/ are no part of what a user reads.
WINDOW_FOLDERS = ["app", "engine", "files", "maintenance", "map", "platform", "recordings",
                  "ui", "video", "views", "widgets"]
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def has_words(literal):
    """Whether a literal holds letters beyond ASCII: words of a language (symbols such as an
    arrow belong to none)."""
    return any(ord(c) > 0x7f and unicodedata.category(c).startswith("L") for c in literal)


def message_text(element):
    """The text of a <source> or <translation>, with lupdate's <byte> escapes put back."""
    if element is None:
        return ""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            value = child.get("value")
            parts.append(chr(int(value[1:], 16) if value.startswith("x") else int(value)))
        parts.append(child.tail or "")
    return "".join(parts)


def check_translations(source, lupdate):
    problems = []
    ts_files = sorted((source / "texts" / "i18n").glob("tavrilo_*.ts"))
    if not ts_files:
        return ["no translation files in texts/i18n"]
    with tempfile.TemporaryDirectory() as tmp:
        for ts in ts_files:
            # A copy brought up to date with the table: what the table holds now, with the
            # translations the file has for it.
            copy = pathlib.Path(tmp) / ts.name
            shutil.copy(ts, copy)
            run = subprocess.run([lupdate, "-locations", "none", "-no-obsolete",
                                  str(source / "texts" / "ui_texts.cpp"), "-ts", str(copy)],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                problems.append(f"{ts.name}: lupdate failed: {run.stderr.strip()}")
                continue
            current = {message_text(m.find("source")) for m in ET.parse(ts).iter("message")}
            for m in ET.parse(copy).iter("message"):
                text = message_text(m.find("source"))
                translation = m.find("translation")
                if text not in current:
                    problems.append(f"{ts.name}: no entry for {text!r} (run the "
                                    "update-translations target, then translate it)")
                elif translation is None or translation.get("type") in ("unfinished", "vanished",
                                                                      "obsolete") \
                        or not message_text(translation).strip():
                    problems.append(f"{ts.name}: no translation of {text!r}")
            for m in ET.parse(ts).iter("message"):
                translation = m.find("translation")
                if translation is not None and translation.get("type") in ("vanished", "obsolete"):
                    problems.append(f"{ts.name}: left over for a text the table no longer "
                                    f"holds: {message_text(m.find('source'))!r}")
    return problems


def check_literals(source):
    problems = []
    for folder in WINDOW_FOLDERS:
        for path in sorted((source / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".js", ".html"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                code = line.split("//", 1)[0]
                for literal in filter(has_words, LITERAL.findall(code)):
                    problems.append(f"{path.relative_to(source)}:{number}: {literal} is a visible "
                                    "text outside the text table")
    return problems


def main():
    source = pathlib.Path(sys.argv[1])
    lupdate = sys.argv[2]
    problems = check_translations(source, lupdate) + check_literals(source)
    for p in problems:
        print(p)
    if problems:
        print(f"translation check: {len(problems)} problem(s)")
        return 1
    print("translation check: every visible text has its translations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
