"""Builds the extension module with the project's own CMake build, for the interpreter that
runs this, and puts it where setuptools packs it into the wheel."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent.parent


def version():
    cmakelists = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(modalrepl VERSION ([0-9.]+)", cmakelists).group(1)


class cmakebuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build),
                        "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                        "-DMODAL_BENCH=OFF", "-DMODAL_PGO=OFF", "-DMODAL_PYTHON=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(4, os.cpu_count() or 1)))
        subprocess.run(["cmake", "--build", str(build), "--target", "modallogic", "-j", jobs],
                       check=True)
        built = next((build / "python").glob("modallogic*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=version(), ext_modules=[Extension("modallogic", sources=[])],
      cmdclass={"build_ext": cmakebuild})
