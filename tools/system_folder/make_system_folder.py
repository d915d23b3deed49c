#!/usr/bin/env python3
"""Writes the default system folder, resources/system, and the base-text
folder, resources/testi, copied into the user's folders at the first start.

    make_system_folder.py                    every family of files
    make_system_folder.py settings models    only those families (testi: the
                                             base texts)
    make_system_folder.py --sources FILE     COMUNI from a saved export of the
                                             sources instead of installing them
    make_system_folder.py --check            only check what is written

Running it again over its own output reproduces the same bytes.  COMUNI needs
npm and the network (see make_comuni.py); the other families need nothing.
"""

from __future__ import annotations

import argparse
import json
import os
import sys

import check
import make_comuni
import make_models
import make_omi
import make_settings
import make_testi

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_ROOT = os.path.join(REPOSITORY, "resources", "system")
DEFAULT_TESTI = os.path.join(REPOSITORY, "resources", "testi")

FAMILIES = ("settings", "comuni", "models", "testi", "omi")


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("families", nargs="*", help=f"families to write: {', '.join(FAMILIES)} (default: all)")
    parser.add_argument("--root", default=DEFAULT_ROOT, help="system folder to write (default: %(default)s)")
    parser.add_argument("--testi", default=DEFAULT_TESTI, help="base-text folder to write (default: %(default)s)")
    parser.add_argument("--sources", help="saved output of export_sources.js for COMUNI")
    parser.add_argument("--check", action="store_true", help="check the folder without writing")
    args = parser.parse_args(argv)
    unknown = [family for family in args.families if family not in FAMILIES]
    if unknown:
        parser.error(f"unknown families: {', '.join(unknown)}")

    if not args.check:
        for family in args.families or FAMILIES:
            if family == "settings":
                make_settings.generate(args.root)
            elif family == "models":
                make_models.generate(args.root)
            elif family == "testi":
                make_testi.generate(args.testi)
            elif family == "omi":
                make_omi.generate(args.root)
            else:
                sources = None
                if args.sources:
                    with open(args.sources, encoding="utf-8") as stream:
                        sources = json.load(stream)
                make_comuni.generate(args.root, sources)

    problems = check.check_folder(args.root) + check.check_testi(args.testi)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
