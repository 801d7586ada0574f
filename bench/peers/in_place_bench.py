#!/usr/bin/python3
"""Runs the benchmark of in-place saves and prints its figures: for each corpus made by
bench/make_cover_corpus.py (a row), a group write of one changed field (the year) into
every file, by the editor's group write, by TagLib's in-place writer and by kid3-cli
(into FLAC files by mutagen and metaflac too), each on fresh copies of the same files
on a disk file system.

    in_place_bench.py --corpus ROW=DIR [--corpus ROW=DIR ...] --tools DIR --work DIR [--rounds N]

ROW is the corpus's row in make_cover_corpus.py, which chooses the targets that apply to
it; the files' extension (.mp3 or .flac) chooses the writers and how the year is read
back. --tools is the folder of the built tools (build/peer-bench/bench/peers), --work a
folder on the disk for the copies. Every tool is one process over the whole list of
files. Each round copies the corpus afresh for each tool (untimed, flushed with sync),
then times a first write of the year into the files as the other tagger left them and
a second write of another year into the same files (synced in between); the tools
take turns, and each figure is the median of the rounds. GROUP_WRITE_BEFORE=PATH adds
a group_write built from another commit ("ours, before"). Run by
bench/run_in_place_bench.sh.
"""

import argparse
import collections
import os
import shutil
import statistics
import subprocess
import sys

from peer_bench import HERE, PYTHON, Table, id3v2_tag_size, machine_lines

Run = collections.namedtuple("Run", "wall max_rss write_bytes wchar resized")
YEARS = ("2024", "2025")  # of the first and the second write
WRITES = ("first write", "second write")
# A group_write of another commit, which may rebuild the files instead.
BEFORE = "GROUP_WRITE_BEFORE"
BEFORE_NAME = "ours, before"
# The writers that must leave every file's size as it was (written in place). TagLib and
# kid3-cli shrink padding of MP3 files beyond 1 KiB and 1% of the file, rewriting the
# whole file.
IN_PLACE = ("ours", "ours, no fsync")

# Targets by row: ours unflushed at most TagLib's time in the MP3 rows; ours, every save
# flushed, at most this many times TagLib's (unflushed) time; the peak memory of our
# group write below this many MB; and in every row ours, every save flushed, at least
# kid3-cli's files per second.
UNFLUSHED_TARGET_ROWS = ("1k-tag", "60k-cover", "2m-cover")
FLUSHED_TARGETS = {"60k-cover": 2.0, "2m-cover": 1.0}
MEMORY_TARGETS_MB = {"2m-cover": 40}


def flac_metadata_size(path):
    """Total size of a FLAC file's marker and metadata blocks: each block has a header of
    four bytes, whose first bit marks the last block and whose last three bytes give its
    length (RFC 9639, section 8.1)."""
    with open(path, "rb") as f:
        if f.read(4) != b"fLaC":
            return 0
        size = 4
        last = False
        while not last:
            header = f.read(4)
            if len(header) < 4:
                break
            last = bool(header[0] & 0x80)
            length = int.from_bytes(header[1:], "big")
            size += 4 + length
            f.seek(length, os.SEEK_CUR)
    return size


# Per format of a row's files: its name and the words for its files, the size of its
# tag, and how mutagen reads the year.
Format = collections.namedtuple("Format", "name described tag_size year_reader")
FORMATS = {
    "mp3": Format("MP3", "MP3 files with ID3v2.3 tags by mutagen, mutagen's padding", id3v2_tag_size,
                  "from mutagen.id3 import ID3\nyear = lambda n: str(ID3(n).get('TDRC'))"),
    "flac": Format("FLAC", "FLAC files with Vorbis comments and a PICTURE block by mutagen, mutagen's padding; "
                   "the tag is every metadata block", flac_metadata_size,
                   "from mutagen.flac import FLAC\nyear = lambda n: FLAC(n).get('date', [''])[-1]"),
}


def format_of(files):
    """The format of a corpus, by its files' extension: a row holds files of one."""
    found = {os.path.splitext(name)[1][1:].lower() for name in files}
    if len(found) != 1 or not found <= FORMATS.keys():
        sys.exit(f"a corpus must hold files of one of {', '.join(FORMATS)}, not {', '.join(sorted(found))}")
    return found.pop()


def measure(tools, result, command, env=None):
    """Runs one command through run_measured: its wall time, peak memory (KiB), and the
    bytes it wrote."""
    process = subprocess.run([os.path.join(tools, "run_measured"), result] + command,
                             stdout=subprocess.DEVNULL, env=env)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with exit status {process.returncode}")
    with open(result) as f:
        wall, max_rss, _, _, write_bytes, wchar = f.read().split()
    return float(wall), int(max_rss), int(write_bytes), int(wchar)


def writers(tools, file_format):
    """Each writer of a format: its name, and the command and environment of a write of a
    year into the files of a list."""
    group_write = os.path.join(tools, "group_write")
    no_fsync = dict(os.environ, LD_PRELOAD=os.path.join(tools, "libno_fsync.so"))
    found = {
        "ours": lambda year, names, listed: ([group_write, "Year", year, listed], None),
        "ours, no fsync": lambda year, names, listed: ([group_write, "Year", year, listed], no_fsync),
        "TagLib": lambda year, names, listed: (
            [os.path.join(tools, "taglib_write"), f"{'flac' if file_format == 'flac' else 'id3v2'}-year", listed,
             year], None),
        # kid3-cli selects every file named on its command line; "date" is the year of
        # an ID3v2.3 tag, the DATE of Vorbis comments.
        "kid3-cli": lambda year, names, listed: (["kid3-cli", "-c", f"set date {year}", "-c", "save"] + names, None),
    }
    if file_format == "flac":
        found["mutagen"] = lambda year, names, listed: (
            [PYTHON, os.path.join(HERE, "mutagen_write.py"), "flac-year", listed, year], None)
        found["metaflac"] = lambda year, names, listed: (
            ["metaflac", "--remove-tag=DATE", f"--set-tag=DATE={year}"] + names, None)
    before = os.environ.get(BEFORE)
    if before:
        found[BEFORE_NAME] = lambda year, names, listed: ([before, "Year", year, listed], None)
    return found


def fresh_copy(files, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    names = []
    for name in files:
        copy = os.path.join(work, os.path.basename(name))
        shutil.copyfile(name, copy)
        names.append(copy)
    listed = os.path.join(work, "files.txt")
    with open(listed, "w") as f:
        f.write("\n".join(names) + "\n")
    os.sync()
    return names, listed


def check(names, sizes, year, in_place, file_format):
    """Every file reads the year and, for a writer that must write in place, kept its
    size. Returns how many files changed their size."""
    resized = sum(os.path.getsize(name) != size for name, size in zip(names, sizes))
    if in_place and resized:
        sys.exit(f"{resized} files changed their size: not written in place")
    reader = subprocess.run([PYTHON, "-c", "import sys\n" + FORMATS[file_format].year_reader +
                             "\nprint(sum(year(n) == sys.argv[1] for n in sys.argv[2:]))",
                             year] + names, capture_output=True, text=True, check=True)
    if int(reader.stdout) != len(names):
        sys.exit(f"only {reader.stdout.strip()} of {len(names)} files read the year {year}")
    return resized


def run_row(args, tools, files, sizes, file_format):
    """The runs of every writer over one corpus: for each, the first and the second
    write of every round."""
    result = os.path.join(args.work + "-result.txt")
    runs = {name: ([], []) for name in tools}
    order = list(tools)
    for round_number in range(args.rounds):
        turn = order[round_number % len(order):] + order[:round_number % len(order)]
        for name in turn:
            names, listed = fresh_copy(files, args.work)
            for write, year in enumerate(YEARS):
                command, env = tools[name](year, names, listed)
                measured = measure(args.tools, result, command, env)
                resized = check(names, sizes, year, in_place=name in IN_PLACE, file_format=file_format)
                runs[name][write].append(Run(*measured, resized))
                # What a writer left unflushed goes to the disk before the next write, so
                # that the next one dirties its pages afresh.
                os.sync()
    shutil.rmtree(args.work, ignore_errors=True)
    os.remove(result)
    return runs


def wall(runs, name, write):
    return statistics.median(run.wall for run in runs[name][write])


def peak_mb(runs, name, writes=(0, 1)):
    return max(run.max_rss for write in writes for run in runs[name][write]) * 1024 / 1e6


def size_text(size):
    return f"{size / 1e6:.1f} MB" if size >= 1e6 else f"{size / 1e3:.1f} KB"


def print_row(label, runs, count):
    for write, title in enumerate(("First write: the year into the files as mutagen tagged them",
                                   "Second write: another year into the same files")):
        print(f"\n  {label}, {title}")
        table = Table("Writer", "wall s", "ms/file", "peak MB", "KiB written/file", "KiB to write()/file",
                      "files resized", "ours against it")
        ours = wall(runs, "ours", write)
        for name in runs:
            seconds = wall(runs, name, write)
            written = statistics.median(run.write_bytes for run in runs[name][write]) / count / 1024
            passed = statistics.median(run.wchar for run in runs[name][write]) / count / 1024
            resized = statistics.median(run.resized for run in runs[name][write])
            against = "" if name == "ours" else f"{seconds / ours:.2f}x its files/s"
            table.add(name, f"{seconds:.2f}", f"{seconds / count * 1000:.3f}",
                      f"{peak_mb(runs, name, (write,)):.1f}", f"{written:,.1f}", f"{passed:,.1f}", f"{resized:g}",
                      against)
        table.print()
        flushes = (ours - wall(runs, "ours, no fsync", write)) / ours
        print(f"  The flushes take {flushes:.0%} of our time.")


def targets(row, runs):
    """Lines of the targets that apply to a row, each saying whether it is met."""
    lines = []
    for write, title in enumerate(WRITES):
        ours = wall(runs, "ours", write)
        unflushed = wall(runs, "ours, no fsync", write)
        taglib = wall(runs, "TagLib", write)
        kid3 = wall(runs, "kid3-cli", write)
        if row in UNFLUSHED_TARGET_ROWS:
            lines.append((f"{title}: ours unflushed {unflushed / taglib:.2f}x TagLib's time", "at most 1x",
                          unflushed <= taglib))
        if row in FLUSHED_TARGETS:
            limit = FLUSHED_TARGETS[row]
            lines.append((f"{title}: ours, every save flushed, {ours / taglib:.2f}x TagLib's time (TagLib "
                          f"unflushed)", f"at most {limit:g}x", ours <= limit * taglib))
        lines.append((f"{title}: ours, every save flushed, {kid3 / ours:.2f}x kid3-cli's files/s", "at least 1x",
                      ours <= kid3))
    if row in MEMORY_TARGETS_MB:
        limit = MEMORY_TARGETS_MB[row]
        peak = peak_mb(runs, "ours")
        lines.append((f"peak memory of our group write {peak:.1f} MB", f"below {limit} MB", peak < limit))
    return [f"{row}, {text} (target {target}): {'met' if met else 'NOT met'}" for text, target, met in lines]


def package_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True,
                          text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", required=True, action="append", metavar="ROW=DIR")
    parser.add_argument("--tools", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    filesystem = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "--target", os.path.dirname(args.work)],
                                capture_output=True, text=True).stdout.strip()
    if filesystem in ("tmpfs", "ramfs"):
        sys.exit(f"{args.work} is on {filesystem}: the copies must be on a disk")

    corpora = {}
    for corpus in args.corpus:
        row, folder = corpus.split("=", 1)
        with open(os.path.join(folder, "files.txt")) as f:
            files = f.read().split()
        corpora[row] = folder, files, format_of(files)
    print("In-place saves of one changed field")
    for line in machine_lines(next(iter(corpora.values()))[0]):
        print(line)
    print(f"kid3-cli: {package_version('kid3-cli')} (Debian's package)")
    if any(file_format == "flac" for _, _, file_format in corpora.values()):
        print(f"metaflac: {package_version('flac')} (Debian's package)")
    print(f"Rounds:   {args.rounds}; each time is the median of the rounds; each round copies the files "
          f"afresh for each tool and syncs, untimed; copies on {filesystem}")
    print(f"Load:     {os.getloadavg()[0]:.2f} (1-minute load average before the runs)")
    sys.stdout.flush()

    # A row of the summary for each row of the benchmark, by writer; a writer of some
    # rows only has a column of its own.
    summary_rows = []
    lines = []
    for row, (_, files, file_format) in corpora.items():
        sizes = [os.path.getsize(name) for name in files]
        kind = FORMATS[file_format]
        label = (f"{len(files):,} x {size_text(statistics.mean(sizes))} {kind.name}, "
                 f"{size_text(statistics.mean(kind.tag_size(name) for name in files))} tag")
        print(f"\n{row}: {label} ({kind.described})")
        sys.stdout.flush()
        runs = run_row(args, writers(args.tools, file_format), files, sizes, file_format)
        print_row(label, runs, len(files))
        summary_rows.append((label, {name: " / ".join(f"{wall(runs, name, write) / len(files) * 1000:.3f}"
                                                      for write in (0, 1)) for name in runs},
                             f"{peak_mb(runs, 'ours'):.1f}"))
        lines += targets(row, runs)
        sys.stdout.flush()

    names = list(dict.fromkeys(name for _, cells, _ in summary_rows for name in cells))
    summary = Table("Files (ms per file: first write / second write)", *names, "peak MB of ours")
    for label, cells, peak in summary_rows:
        summary.add(label, *(cells.get(name, "-") for name in names), peak)
    print()
    summary.print()
    print("\nTargets")
    for line in lines:
        print(f"  {line}")
    print(f"\nLoad:     {os.getloadavg()[0]:.2f} (1-minute load average after the runs)")


if __name__ == "__main__":
    sys.exit(main())
