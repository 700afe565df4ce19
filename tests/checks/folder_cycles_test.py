#!/usr/bin/env python3
"""The folder circle check on small trees of its own: it passes a tree whose folders use each
other downwards only and fails one with a circle, direct or through a third folder."""

import io
import sys
import tempfile
import unittest
from contextlib import redirect_stdout
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import folder_cycles  # noqa: E402


def run(files):
    """Writes the files (path: text) into a folder of the test's own and checks it; gives the
    exit status and what the check printed."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
            (Path(root) / path).write_text(text)
        printed = io.StringIO()
        with redirect_stdout(printed):
            status = folder_cycles.main(["folder_cycles.py", root, "base", "app"])
        return status, printed.getvalue()


DOWNWARDS = {
    "base/text.h": '#include <string>\n',
    "base/net/socket.cpp": '#include "base/text.h"\n#include "base/net/socket.h"\n',
    "app/core/data.cpp": '#include "base/net/socket.h"\n#include "app/core/data.h"\n',
    "app/main.cpp": '#include "app/core/data.h"\n',
    # Outside the folders checked: never read.
    "tests/app/data_test.cpp": '#include "app/main.h"\n',
}


class FolderCycles(unittest.TestCase):
    def test_downward_includes_pass(self):
        status, printed = run(DOWNWARDS)
        self.assertEqual(status, 0, printed)

    def test_circles_fail_and_name_their_includes(self):
        cases = [
            ("direct", {"base/text.h": '#include "base/net/socket.h"\n'}, ["base", "base/net"],
             "base/text.h:1"),
            ("through a third folder", {"base/text.h": '  #  include "app/main.h"\n'},
             ["app", "app/core", "base", "base/net"], "base/text.h:1"),
        ]
        for name, planted, group, where in cases:
            with self.subTest(name):
                status, printed = run({**DOWNWARDS, **planted})
                self.assertEqual(status, 1, printed)
                self.assertIn("Folders that include each other: " + ", ".join(group), printed)
                self.assertIn(where, printed)


if __name__ == "__main__":
    unittest.main()
