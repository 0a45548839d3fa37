"""Checks the processing library's interface from its dynamic symbol table.

Every symbol the shared library defines for others must belong to the TPX
namespace or a vtkTPX filter (with their type information, virtual tables and
thunks): the signal-processing layer and the standard-library templates
compiled into it stay inside. The FFTW plan store must not be compiled into it
at all, so that the program and the library share the one store of the plan
library they both need.

Usage: check_exports.py LIBRARY.so
"""

import subprocess
import sys

# Prefixes the demangler puts before the name of the entity a symbol serves.
SPECIAL_PREFIXES = (
    "typeinfo name for ",
    "typeinfo for ",
    "vtable for ",
    "VTT for ",
    "construction vtable for ",
    "non-virtual thunk to ",
    "virtual thunk to ",
    "guard variable for ",
)
INTERFACE_PREFIXES = ("TPX::", "vtkTPX")
PLAN_STORE = "IPP::Detail::FftwPlanCache::"
PLAN_LIBRARY = "libkd_fftw_plans.so"


def symbols(library, dynamic):
    args = ["nm", "--defined-only"] + (["--dynamic"] if dynamic else []) + [library]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    # Mangled names hold no blanks: the name is the line's last field.
    mangled = "\n".join(line.split()[-1] for line in out.splitlines() if line.strip())
    return subprocess.run(["c++filt"], input=mangled, check=True, capture_output=True,
                          text=True).stdout.splitlines()


def entity(name):
    for prefix in SPECIAL_PREFIXES:
        if name.startswith(prefix):
            return entity(name[len(prefix):])
    return name


def main():
    library = sys.argv[1]
    outside = [name for name in symbols(library, dynamic=True)
               if not entity(name).startswith(INTERFACE_PREFIXES)]
    for name in outside:
        print(f"exported outside the interface: {name}")

    copies = [name for name in symbols(library, dynamic=False) if entity(name).startswith(PLAN_STORE)]
    for name in copies:
        print(f"own copy of the plan store: {name}")

    needed = subprocess.run(["readelf", "--dynamic", library], check=True, capture_output=True,
                            text=True).stdout
    shares_store = f"[{PLAN_LIBRARY}]" in needed
    if not shares_store:
        print(f"does not load {PLAN_LIBRARY}")

    if outside or copies or not shares_store:
        return 1
    print("interface holds only TPX and vtkTPX symbols")
    return 0


if __name__ == "__main__":
    sys.exit(main())
