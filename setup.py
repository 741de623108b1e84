"""The Python package anymaxsat: the library's sources and the binding in
python/src, built with pybind11 and setuptools (the Debian packages
python3-pybind11 and python3-setuptools; nothing is fetched):

    python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation .
"""

import glob
import os

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

here = os.path.dirname(os.path.abspath(__file__))
os.chdir(here)

# Every source of the library; the program's main stays out.
rooms = ["api", "options", "pipeline", "localsearch", "satsearch", "instance", "sat", "run"]
sources = sorted(s for room in rooms for s in glob.glob(f"{room}/*.cpp") if s != "options/main.cpp")

ParallelCompile("ANYMAXSAT_BUILD_JOBS", default=3).install()

extension = Pybind11Extension(
    "anymaxsat._anymaxsat",
    ["python/src/module.cpp"] + sources,
    include_dirs=[here, os.path.join(here, "include")],
    libraries=["z", "lzma", "bz2"],
    cxx_std=20,
    extra_compile_args=["-O2", "-Wall", "-Wextra"],
)

setup(
    name="anymaxsat",
    version="0.1.0",
    description="Anytime weighted partial MaxSAT solver",
    packages=["anymaxsat"],
    package_dir={"": "python"},
    package_data={"anymaxsat": ["py.typed", "__init__.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext},
    python_requires=">=3.9",
    zip_safe=False,
)
