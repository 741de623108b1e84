#!/usr/bin/env bash
# The Python package's tests as the README installs it: a virtual
# environment with the system's packages (pybind11, setuptools, pytest),
# the package installed by one pip command from the repository, then the
# system's pytest on tests/python.
#   tests/python/run.sh SOURCE_DIR VENV_DIR
set -euo pipefail
source=$1
venv=$2
python=${ANYMAXSAT_PYTHON:-/usr/bin/python3}
rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-build-isolation --no-index "$source"
cd "$source/tests"
exec "$venv/bin/python" -m pytest -q -p no:cacheprovider python
