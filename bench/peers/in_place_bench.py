#!/usr/bin/python3
"""Runs the benchmark of in-place saves and prints its figures: a group write of one
changed field (the year) into every file of a corpus made by bench/make_cover_corpus.py,
by the editor's group write, by TagLib's in-place writer and by kid3-cli (and for FLAC
files by mutagen and metaflac too), each on fresh copies of the same files on a disk
file system.

    in_place_bench.py [--format mp3|flac] --corpus DIR --tools DIR --work DIR [--rounds N]

--tools is the folder of the built tools (build/peer-bench/bench/peers), --work a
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

Run = collections.namedtuple("Run", "wall write_bytes wchar")
YEARS = ("2024", "2025")  # of the first and the second write
# A group_write of another commit, which may rebuild the files instead.
BEFORE = "GROUP_WRITE_BEFORE"
BEFORE_NAME = "ours, before"


def measure(tools, result, command, env=None):
    """Runs one command through run_measured: its wall time and the bytes it wrote."""
    process = subprocess.run([os.path.join(tools, "run_measured"), result] + command,
                             stdout=subprocess.DEVNULL, env=env)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with exit status {process.returncode}")
    with open(result) as f:
        wall, _, _, _, write_bytes, wchar = f.read().split()
    return Run(float(wall), int(write_bytes), int(wchar))


def writers(tools, file_format):
    """Each writer: its name, and the command and environment of a write of a year into
    the files of a list."""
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


# How mutagen reads the year of each format.
YEAR_READERS = {
    "mp3": "from mutagen.id3 import ID3\nyear = lambda n: str(ID3(n).get('TDRC'))",
    "flac": "from mutagen.flac import FLAC\nyear = lambda n: FLAC(n).get('date', [''])[-1]",
}


def check(names, sizes, year, in_place, file_format):
    """Every file reads the year and, for a writer that writes in place, kept its size."""
    for name, size in zip(names, sizes):
        if in_place and os.path.getsize(name) != size:
            sys.exit(f"{name} changed its size: not written in place")
    reader = subprocess.run([PYTHON, "-c", "import sys\n" + YEAR_READERS[file_format] +
                             "\nprint(sum(year(n) == sys.argv[1] for n in sys.argv[2:]))",
                             year] + names, capture_output=True, text=True, check=True)
    if int(reader.stdout) != len(names):
        sys.exit(f"only {reader.stdout.strip()} of {len(names)} files read the year {year}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--format", choices=("mp3", "flac"), default="mp3")
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    filesystem = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "--target", os.path.dirname(args.work)],
                                capture_output=True, text=True).stdout.strip()
    if filesystem in ("tmpfs", "ramfs"):
        sys.exit(f"{args.work} is on {filesystem}: the copies must be on a disk")

    with open(os.path.join(args.corpus, "files.txt")) as f:
        files = f.read().split()
    sizes = [os.path.getsize(name) for name in files]
    tools = writers(args.tools, args.format)
    kid3 = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "kid3-cli"], capture_output=True, text=True)
    print("In-place saves of one changed field")
    for line in machine_lines(args.corpus):
        print(line)
    print(f"kid3-cli: {kid3.stdout.strip()} (Debian's package)")
    if args.format == "flac":
        metaflac = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "flac"], capture_output=True, text=True)
        print(f"metaflac: {metaflac.stdout.strip()} (Debian's package)")
        print(f"Corpus:   {len(files)} FLAC files of {statistics.mean(sizes) / 1e6:.2f} MB on average, Vorbis "
              f"comments and a PICTURE block of 500 KB before the padding (mutagen's), copies on {filesystem}")
    else:
        print(f"Corpus:   {len(files)} MP3 files of {statistics.mean(sizes) / 1e6:.2f} MB on average, ID3v2.3 tags "
              f"of {statistics.mean(id3v2_tag_size(name) for name in files) / 1024:.1f} KiB with a cover of 60 KiB "
              f"(mutagen's padding), copies on {filesystem}")
    print(f"Rounds:   {args.rounds}; each time is the median of the rounds; each round copies the files "
          f"afresh for each tool and syncs, untimed")
    print(f"Load:     {os.getloadavg()[0]:.2f} (1-minute load average before the runs)")
    sys.stdout.flush()

    result = os.path.join(args.work + "-result.txt")
    runs = {name: ([], []) for name in tools}
    order = list(tools)
    for round_number in range(args.rounds):
        turn = order[round_number % len(order):] + order[:round_number % len(order)]
        for name in turn:
            names, listed = fresh_copy(files, args.work)
            for write, year in enumerate(YEARS):
                command, env = tools[name](year, names, listed)
                runs[name][write].append(measure(args.tools, result, command, env))
                check(names, sizes, year, in_place=name != BEFORE_NAME, file_format=args.format)
                # What a writer left unflushed goes to the disk before the next write, so
                # that the next one dirties its pages afresh.
                os.sync()
    shutil.rmtree(args.work, ignore_errors=True)
    os.remove(result)

    count = len(files)
    ours = {write: statistics.median(run.wall for run in runs["ours"][write]) for write in (0, 1)}
    for write, title in enumerate(("First write: the year into the files as mutagen tagged them",
                                   "Second write: another year into the same files")):
        print(f"\n{title}")
        table = Table("Writer", "wall s", "files/s", "KiB written/file", "KiB to write()/file", "ours against it")
        for name in tools:
            wall = statistics.median(run.wall for run in runs[name][write])
            written = statistics.median(run.write_bytes for run in runs[name][write]) / count / 1024
            passed = statistics.median(run.wchar for run in runs[name][write]) / count / 1024
            against = "" if name == "ours" else f"{wall / ours[write]:.2f}x its files/s"
            table.add(name, f"{wall:.2f}", f"{count / wall:,.0f}", f"{written:,.1f}", f"{passed:,.1f}", against)
        table.print()

    print("\nTargets")
    for write, title in enumerate(("first write", "second write")):
        kid3 = statistics.median(run.wall for run in runs["kid3-cli"][write])
        taglib = statistics.median(run.wall for run in runs["TagLib"][write])
        unflushed = statistics.median(run.wall for run in runs["ours, no fsync"][write])
        met = "met" if ours[write] <= kid3 else "NOT met"
        print(f"  {title}: {kid3 / ours[write]:.2f}x kid3-cli's files/s with every save flushed "
              f"(target at least 1x): {met}")
        for peer in ("metaflac", "mutagen", "TagLib"):
            if peer in runs:
                wall = statistics.median(run.wall for run in runs[peer][write])
                print(f"  {title}: {wall / ours[write]:.2f}x {peer}'s files/s ({peer} unflushed)")
        print(f"  {title}: the flushes take {(ours[write] - unflushed) / ours[write]:.0%} of our time; without "
              f"them {taglib / unflushed:.2f}x TagLib's files/s")
    print(f"\nLoad:     {os.getloadavg()[0]:.2f} (1-minute load average after the runs)")


if __name__ == "__main__":
    sys.exit(main())
