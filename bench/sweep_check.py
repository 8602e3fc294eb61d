"""What a result folder holds, for the kill and full-disk sweeps.

  sweep_check.py bytes FOLDER [IGNORED]
                                 every file under FOLDER (hidden ones too) with the
                                 SHA-256 of its bytes, one a line
  sweep_check.py digest FOLDER [IGNORED]
                                 the same, but what differs between two runs of one
                                 command is left out: the run's times in the reports
                                 and the run record, and a GeoPackage is its SQL dump
                                 (tables, rows, styles) with its time stamps left out

IGNORED, a regular expression, leaves out the files whose names it matches
whole (the coefficient store's lock file and the temporary file a killed save
leaves, which the next save removes).

Two folders hold the same bytes when their "bytes" lines are equal, and the same
result when their "digest" lines are. A file no result holds (a staging folder, a
temporary or journal file, a lock) shows in both under its own name, so it never
matches a clean result.
"""

import hashlib
import json
import os
import re
import sqlite3
import sys

TIME = re.compile(r"\d{4}-\d\d-\d\d[T ]\d\d:\d\d:\d\d(\.\d+)?Z?")
# The lines of the metadata report that tell when the run was.
MET_TIMES = ("Publication_Date:", "Calendar_Date:", "Time_of_Day:", "Currentness_Reference:", "Process_Date:",
             "Metadata_Date:")


def sha(data):
    return hashlib.sha256(data).hexdigest()


def files(folder):
    for base, dirs, names in os.walk(folder):
        dirs.sort()
        for name in dirs:
            yield os.path.relpath(os.path.join(base, name), folder) + "/", None
        for name in sorted(names):
            path = os.path.join(base, name)
            yield os.path.relpath(path, folder), path


def geopackage_dump(path):
    """Its schema and rows as a set of statements: a table's AUTOINCREMENT
    counter and the order in which its triggers were made again are left out."""
    connection = sqlite3.connect("file:" + path + "?mode=ro&immutable=1", uri=True)
    try:
        lines = (TIME.sub("TIME", line) for line in connection.iterdump())
        return "\n".join(sorted(line for line in lines if not line.startswith("INSERT INTO \"sqlite_sequence\"")
                                and not line.startswith("INSERT INTO sqlite_sequence")))
    except sqlite3.DatabaseError as error:
        # Read as it lies, past a writer killed mid-transaction: SQLite's
        # journal beside it puts it back for whoever opens it next.
        return "unreadable as it lies: " + str(error)
    finally:
        connection.close()


def run_record(data):
    record = json.loads(data)
    for key in ("started", "ended", "steps"):
        record.pop(key, None)
    for run_input in record.get("inputs", []):
        for file in run_input.get("files", []):
            file.pop("modified", None)
    return json.dumps(record, sort_keys=True)


def digest_of(name, path):
    with open(path, "rb") as file:
        data = file.read()
    if name.endswith(".gpkg") and data.startswith(b"SQLite format 3\0"):
        return sha(geopackage_dump(path).encode())
    if name.endswith(".prm"):
        return sha(data.split(b"\r\n", 1)[-1])  # the first line is the run's time
    if name.endswith(".met"):
        lines = data.decode("utf-8", "replace").split("\r\n")
        return sha("\r\n".join(line for line in lines if not line.strip().startswith(MET_TIMES)).encode())
    if name.endswith(".run.json"):
        return sha(run_record(data).encode())
    return sha(data)


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("bytes", "digest"):
        sys.stderr.write(__doc__)
        return 2
    kind, folder = sys.argv[1], sys.argv[2]
    ignored = re.compile(sys.argv[3]) if len(sys.argv) == 4 else None
    for name, path in files(folder):
        if ignored and ignored.fullmatch(os.path.basename(name.rstrip("/"))):
            continue
        if path is None:
            print(name, "folder")
            continue
        with open(path, "rb") as file:
            value = sha(file.read()) if kind == "bytes" else digest_of(name, path)
        print(name, value)
    return 0


if __name__ == "__main__":
    sys.exit(main())
