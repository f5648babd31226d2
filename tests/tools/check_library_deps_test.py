"""scripts/check-library-deps on small source trees: what it must accept and
what it must report."""

import importlib.machinery
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
checker = importlib.machinery.SourceFileLoader("check_library_deps",
                                               str(ROOT / "scripts" / "check-library-deps")).load_module()


def tree(files):
    """A temporary source tree holding files (relative path -> text)."""
    folder = tempfile.TemporaryDirectory()
    for relative, text in files.items():
        path = pathlib.Path(folder.name) / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return folder


# Two libraries: low (no project library) and high, which uses low.
BASE = {
    "low/CMakeLists.txt": "tavoren_add_library(low SOURCES Low.cpp LIBS Qt6::Core)\n",
    "low/Low.h": "#pragma once\n",
    "low/Low.cpp": '#include "Low.h"\n',
    "high/CMakeLists.txt": "tavoren_add_library(high\n  SOURCES High.cpp\n  LIBS low Qt6::Core)\n",
    "high/High.h": '#pragma once\n#include "low/Low.h"\n',
    "high/High.cpp": '#include "High.h"\n',
}


class CheckLibraryDepsTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("consistent tree", {}, []),
            ("link without include",
             {"high/High.h": "#pragma once\n"},
             ["high: lists low in LIBS but includes nothing of it"]),
            ("include without link",
             {"low/Low.cpp": '#include "Low.h"\n#include "high/High.h"\n'},
             ["low: includes high but does not list it in LIBS"]),
            ("include of a folder that is no library",
             {"low/Low.cpp": '#include "tests/Helper.h"\n'},
             ["low/Low.cpp: includes from tests/, which is no library"]),
            ("a commented-out include counts for nothing",
             {"high/High.h": "#pragma once\n// #include \"low/Low.h\"\n"},
             ["high: lists low in LIBS but includes nothing of it"]),
            ("two libraries in one folder",
             {"low/CMakeLists.txt": "tavoren_add_library(low SOURCES Low.cpp LIBS Qt6::Core)\n"
                                    "tavoren_add_library(low_extra SOURCES Extra.cpp LIBS Qt6::Core)\n",
              "low/Extra.cpp": ""},
             ["low/: holds low and low_extra, one library per folder"]),
            ("an executable's own header is not the library's",
             {"high/CMakeLists.txt": "tavoren_add_library(high SOURCES High.cpp LIBS low)\n"
                                     "add_executable(tool main.cpp Input.cpp)\n",
              "high/Input.h": '#include "low/Low.h"\n',
              "high/High.h": "#pragma once\n"},
             ["high: lists low in LIBS but includes nothing of it"]),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                with tree({**BASE, **changes}) as folder:
                    self.assertEqual(checker.check(pathlib.Path(folder)), expected)


if __name__ == "__main__":
    sys.exit(unittest.main())
