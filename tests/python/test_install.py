# The installed package finds its library: beside it in the prefix it was installed into (also when
# the prefix has moved), else by its SONAME wherever the dynamic loader looks, else it says which
# library it lacks.
import os
import shutil
import subprocess
import sys

import cantabo

SHOW = "import cantabo, cantabo._binding as b; print(b._lib._name); print(cantabo.Cantabo().getVersion())"


def run(prefix_site, environment_changes):
    environment = dict(os.environ, PYTHONPATH=prefix_site, **environment_changes)
    return subprocess.run([sys.executable, "-c", SHOW], env=environment, capture_output=True, text=True,
                          timeout=60)


def moved_prefix(tmp_path):
    prefix = os.environ["CANTABO_TEST_PREFIX"]
    moved = tmp_path / "moved"
    shutil.copytree(prefix, moved, symlinks=True)
    package = os.path.dirname(os.path.dirname(cantabo.__file__))
    return moved, str(moved / os.path.relpath(package, prefix))


def test_a_moved_prefix_loads_its_own_library(tmp_path):
    moved, site = moved_prefix(tmp_path)
    process = run(site, {"LD_LIBRARY_PATH": ""})
    assert process.returncode == 0, process.stderr
    library, version = process.stdout.split()
    assert library.startswith(str(moved)) and os.path.basename(library) == "libcantabo.so.1"
    assert version == str(cantabo.VERSION)


def test_without_the_library_beside_it_the_soname_is_searched(tmp_path):
    moved, site = moved_prefix(tmp_path)
    libraries = [d for d, _, files in os.walk(moved) if "libcantabo.so.1" in files]
    assert len(libraries) == 1
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    for name in os.listdir(libraries[0]):
        if name.startswith("libcantabo.so"):
            shutil.move(os.path.join(libraries[0], name), elsewhere / name)
    found = run(site, {"LD_LIBRARY_PATH": str(elsewhere)})
    assert found.returncode == 0 and found.stdout.split()[0] == "libcantabo.so.1", found.stderr
    missing = run(site, {"LD_LIBRARY_PATH": ""})
    if missing.returncode == 0:
        # A Cantabo installed on this machine's library path is found instead.
        assert missing.stdout.split()[0] == "libcantabo.so.1"
    else:
        assert "ImportError: cantabo: cannot load libcantabo.so.1" in missing.stderr
