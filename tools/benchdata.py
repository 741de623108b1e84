"""The tables of a benchmark data folder, shared by the benchmark scripts."""

import csv
import os


def manifest_rows(folder):
    """The rows of FOLDER/MANIFEST.tsv as dicts (columns such as name, file,
    format), or None when the folder has no manifest."""
    path = os.path.join(folder, "MANIFEST.tsv")
    if not os.path.exists(path):
        return None
    with open(path, newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))
