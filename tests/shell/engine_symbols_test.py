"""Checks that the programs export no member function of a polymorphic class that the web engine
also defines. The engine would bind its own calls to the program's copy, which a sanitizer build
instruments with checks that cannot read the type of the engine's objects.
Usage: engine_symbols_test.py PROGRAM..."""

import subprocess
import sys

ENGINE_LIBRARIES = ("libjavascriptcoregtk-4.1.so", "libwebkit2gtk-4.1.so")


def defined_dynamic_symbols(path):
    listing = subprocess.run(["nm", "-D", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in listing.splitlines() if line.strip()}


def engine_libraries(program):
    linked = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    paths = [line.split("=>")[1].split()[0] for line in linked.splitlines() if "=>" in line]
    return [path for path in paths if path.rsplit("/", 1)[-1].startswith(ENGINE_LIBRARIES)]


def shared_polymorphic_members(program):
    """The program's exported symbols that the engine defines too and that belong to a class
    the program has type information for."""
    ours = defined_dynamic_symbols(program)
    engine = set()
    libraries = engine_libraries(program)
    if not libraries:
        raise AssertionError(f"{program} does not link the web engine")
    for library in libraries:
        engine |= defined_dynamic_symbols(library)
    classes = [symbol[len("_ZTI"):] for symbol in ours if symbol.startswith("_ZTI")]
    return sorted(symbol for symbol in ours & engine
                  if any(symbol.startswith(("_ZN" + name, "_ZNK" + name)) for name in classes))


def main():
    failed = False
    for program in sys.argv[1:]:
        shared = shared_polymorphic_members(program)
        if shared:
            failed = True
            print(f"{program} exports code the web engine binds to:")
            print(subprocess.run(["c++filt"], input="\n".join(shared), capture_output=True, text=True).stdout)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
