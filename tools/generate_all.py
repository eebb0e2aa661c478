"""Regenerates every committed asset in assets/{models,textures,ui,sounds} (and the journal's pictures in ui/journal).

python3 tools/generate_all.py        (about a minute; output is byte-identical run to run)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_journal  # noqa: E402
import gen_models  # noqa: E402
import gen_portraits  # noqa: E402
import gen_sounds  # noqa: E402
import gen_textures  # noqa: E402
import gen_ui  # noqa: E402


def main():
    print("textures:", len(gen_textures.build()))
    print("models:", len(gen_models.build()))
    print("ui:", len(gen_ui.build()))
    print("journal:", len(gen_journal.build()))  # drawn from the models above
    print("portraits:", len(gen_portraits.build()))
    print("sounds:", len(gen_sounds.build()))


if __name__ == "__main__":
    main()
