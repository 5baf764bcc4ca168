"""The shared library libvarn and its calls, as varn.h declares them.

Which file is loaded, the first that applies:

1. the path given to the call (``library=``);
2. the path in the environment variable VARN_LIBRARY;
3. the library installed beside the package: ``cmake --install`` writes
   ``_installed.py`` into the installed package, naming the library by its
   path from the package's folder (``../../../libvarn.so.1`` for the layout
   ``lib/python3/dist-packages/varn`` beside ``lib/libvarn.so.1``), so the
   prefix may be moved whole;
4. the build tree, when the package is imported from the source tree
   (``python/varn`` beside ``engine/``): ``build/lib/libvarn.so``.

Each file is loaded once for the process.
"""

from __future__ import annotations

import ctypes
import os
import threading

ENVIRONMENT_VARIABLE = "VARN_LIBRARY"

# The package's folder, and the source tree's top when it is imported from there.
_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))
_SOURCE_TOP = os.path.dirname(os.path.dirname(_PACKAGE_DIR))


class Finding(ctypes.Structure):
    """varn_finding"""
    _fields_ = [
        ("line", ctypes.c_uint64),
        ("byte_offset", ctypes.c_uint64),
        ("staff_id", ctypes.c_void_p),
        ("staff_id_length", ctypes.c_size_t),
        ("field_number", ctypes.c_int),
        ("field_name", ctypes.c_char_p),
        ("rule", ctypes.c_uint),
        ("severity", ctypes.c_int),
        ("is_error", ctypes.c_int),
        ("value", ctypes.c_void_p),
        ("value_length", ctypes.c_size_t),
        ("short_text", ctypes.c_void_p),
        ("short_text_length", ctypes.c_size_t),
        ("message", ctypes.c_char_p),
    ]


class RuleCount(ctypes.Structure):
    """varn_rule_count"""
    _fields_ = [
        ("rule", ctypes.c_uint),
        ("field_number", ctypes.c_int),
        ("severity", ctypes.c_int),
        ("count", ctypes.c_uint64),
    ]


class Totals(ctypes.Structure):
    """varn_totals"""
    _fields_ = [
        ("status", ctypes.c_int),
        ("lines", ctypes.c_uint64),
        ("errors", ctypes.c_uint64),
        ("warnings", ctypes.c_uint64),
        ("stopped_at_limit", ctypes.c_int),
        ("data_structure_error", ctypes.c_int),
        ("internal_error", ctypes.c_uint),
        ("message", ctypes.c_char_p),
        ("rules", ctypes.POINTER(RuleCount)),
        ("rule_count", ctypes.c_size_t),
    ]


CONSOLE = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t)
FINDING = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(Finding))
TOTALS = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(Totals))


class Callbacks(ctypes.Structure):
    """varn_callbacks; a member left None is NULL."""
    _fields_ = [
        ("context", ctypes.c_void_p),
        ("console", CONSOLE),
        ("finding", FINDING),
        ("totals", TOTALS),
    ]


def _beside_the_package() -> str | None:
    try:
        from . import _installed
    except ImportError:
        return None
    return os.path.normpath(os.path.join(_PACKAGE_DIR, _installed.LIBRARY))


def _in_the_build_tree() -> str | None:
    if not os.path.isfile(os.path.join(_SOURCE_TOP, "engine", "api", "varn.h")):
        return None
    return os.path.join(_SOURCE_TOP, "build", "lib", "libvarn.so")


def library_path(library: str | os.PathLike | None = None) -> str:
    """The file of libvarn that a call with ``library=`` loads (see above).

    Raises FileNotFoundError, naming the places looked at, when no place
    applies or the library installed beside the package or in the build tree
    is not there."""
    if library is not None:
        return os.fspath(library)
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        return named
    looked = []
    for place in (_beside_the_package(), _in_the_build_tree()):
        if place is None:
            continue
        if os.path.exists(place):
            return place
        looked.append(place)
    raise FileNotFoundError(
        "libvarn not found: name it with library= or the environment variable "
        + ENVIRONMENT_VARIABLE
        + (" (not found at " + ", ".join(looked) + ")" if looked else ""))


_loaded: dict[str, ctypes.CDLL] = {}
_loading = threading.Lock()


def load(library: str | os.PathLike | None = None) -> ctypes.CDLL:
    """The library, loaded once per file, with its calls declared."""
    path = library_path(library)
    with _loading:
        lib = _loaded.get(path)
        if lib is None:
            lib = ctypes.CDLL(path)
            lib.varn_version.argtypes = []
            lib.varn_version.restype = ctypes.c_char_p
            lib.varn_rules_version.argtypes = [ctypes.c_char_p]
            lib.varn_rules_version.restype = ctypes.c_char_p
            lib.varn_validate.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_char_p),
                                          ctypes.c_char_p, ctypes.POINTER(Callbacks)]
            lib.varn_validate.restype = ctypes.c_int
            _loaded[path] = lib
        return lib
