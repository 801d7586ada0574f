#!/usr/bin/python3
"""Runs the peer benchmark and prints its figures: the format library's reading and
saving against TagLib, mutagen and the floors, over the files of a corpus made by
bench/make_corpus.py.

    peer_bench.py --corpus DIR --tools DIR [--before DIR] [--rounds N] [--write-rounds N]

--tools is the folder of the built readers and writers (build/bench/bench/peers);
--before, the same folder of an earlier build, whose reader then runs beside ours
("before") in the same rounds.
Every tool runs as one process over the whole list of files; the rounds alternate the
tools, and each figure is the median of the rounds. Run by bench/run_peer_bench.sh.
"""

import argparse
import collections
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Set by main: the folder of the built tools, and a scratch folder beside the corpus.
TOOLS = None
SCRATCH = None
PYTHON = "/usr/bin/python3"
# The largest old ID3v2 tag that the format library writes over in place.
IN_PLACE_TAG_LIMIT = 4096

# Targets: ours against each peer. Reading: files per second at least this many times
# the peer's; the floor: time at most this many times the floor's.
READ_SPEED_TARGETS = {"TagLib": 3.5, "mutagen": 10.0}
READ_FLOOR_TARGET = 4.0


Run = collections.namedtuple("Run", "wall max_rss user system found")


def measure(command, env=None):
    """Runs one command through run_measured: its wall time, peak resident memory
    (KiB), user and system CPU time, and the JSON line that it printed."""
    result = os.path.join(SCRATCH, "measured.txt")
    process = subprocess.run([os.path.join(TOOLS, "run_measured"), result] + command, stdout=subprocess.PIPE,
                             env=env)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with exit status {process.returncode}")
    with open(result) as f:
        wall, max_rss, user, system = f.read().split()[:4]
    return Run(float(wall), int(max_rss), float(user), float(system), json.loads(process.stdout))


def write_list(path, names):
    with open(path, "w") as f:
        f.write("\n".join(names) + "\n")
    return path


def id3v2_tag_size(path):
    """Total size of the file's ID3v2 tag as the format library reads it, or 0."""
    with open(path, "rb") as f:
        header = f.read(10)
    if len(header) < 10 or header[:3] != b"ID3":
        return 0
    size = (header[6] << 21) + (header[7] << 14) + (header[8] << 7) + header[9] + 10
    return size + (10 if header[5] & 0x10 else 0)


def warm(names):
    """Reads every file once, so that the rounds run with the files in the page cache."""
    for name in names:
        with open(name, "rb") as f:
            while f.read(1 << 20):
                pass


class Table:
    """Rows of text cells printed in aligned columns; numbers align right."""

    def __init__(self, *header):
        self.rows = [list(header)]

    def add(self, *cells):
        self.rows.append([str(cell) for cell in cells])

    def print(self):
        widths = [max(len(row[i]) for row in self.rows) for i in range(len(self.rows[0]))]
        for number, row in enumerate(self.rows):
            cells = [cell.ljust(width) if i == 0 else cell.rjust(width)
                     for i, (cell, width) in enumerate(zip(row, widths))]
            print("  " + "  ".join(cells).rstrip())
            if number == 0:
                print("  " + "  ".join("-" * width for width in widths))


def machine_lines(corpus):
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        memory_kib = int(f.readline().split()[1])
    os_name = platform.platform()
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release") as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        os_name = fields.get("PRETTY_NAME", os_name).strip('"')
    filesystem = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "--target", corpus],
                                capture_output=True, text=True).stdout.strip()
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    taglib = subprocess.run(["pkg-config", "--modversion", "taglib"], capture_output=True, text=True).stdout.strip()
    mutagen = subprocess.run([PYTHON, "-c", "import mutagen; print(mutagen.version_string)"],
                             capture_output=True, text=True).stdout.strip()
    return [
        f"Machine:  {cpu}, {os.cpu_count()} cores, {memory_kib / 1024 / 1024:.1f} GiB memory",
        f"System:   {os_name}, Linux {platform.release()}, corpus on {filesystem}",
        f"Tools:    {compiler} (Release build); TagLib {taglib}; "
        f"mutagen {mutagen} on Python {platform.python_version()}",
    ]


def median_of(runs, field="wall"):
    return statistics.median(getattr(run, field) for run in runs)


def peak_of(runs):
    return max(run.max_rss for run in runs)


def figures(runs, files):
    """The cells of one tool's row: median wall, user and system time, files per second
    and peak memory."""
    wall = median_of(runs)
    return [f"{wall:.3f}", f"{median_of(runs, 'user'):.3f}", f"{median_of(runs, 'system'):.3f}",
            f"{files / wall:,.0f}", f"{peak_of(runs) / 1024:.1f}"]


FIGURE_HEADS = ("wall s", "user s", "sys s", "files/s", "peak MiB")


def run_rounds(tools, rounds, prepare=None, check=None):
    """Runs every tool once per round, in an order that turns by one each round.
    `prepare(name)` runs untimed before each run and `check(name)` after it. Gives
    each tool's runs."""
    runs = {name: [] for name, _, _ in tools}
    for round_number in range(rounds):
        shift = round_number % len(tools)
        for name, command, env in tools[shift:] + tools[:shift]:
            if prepare:
                prepare(name)
            runs[name].append(measure(command, env))
            if check:
                check(name)
    return runs


def reading(args, files):
    read = reading_of(args, os.path.join(args.corpus, "files.txt"), files)
    if args.before:
        # The build before may read fewer kinds: the files of the kinds that every build
        # reads, as the corpus of the earlier runs had them, compare the two.
        older = [name for name in files if name.endswith((".mp3", ".ogg"))]
        print(f"\n  The MP3 and Ogg Vorbis files alone ({len(older)}), which every build reads:")
        reading_of(args, write_list(os.path.join(args.scratch, "mp3-ogg.txt"), older), older)
    return read


def reading_of(args, list_path, files):
    tools = [("ours", [os.path.join(args.tools, "sonivert_read"), list_path], None)]
    if args.before:
        tools.append(("before", [os.path.join(args.before, "sonivert_read"), list_path], None))
    tools += [
        ("TagLib", [os.path.join(args.tools, "taglib_read"), list_path], None),
        ("mutagen", [PYTHON, os.path.join(HERE, "mutagen_read.py"), list_path], None),
        ("floor", [os.path.join(args.tools, "floor_read"), list_path], None),
    ]
    # One run of each before the rounds, not counted: it also checks that the readers
    # agree on what the files are.
    agreed = set()
    for name, command, env in tools:
        found = measure(command, env).found
        if name != "floor":
            kinds = {key: found.get(key, 0) for key in ("mp3", "ogg", "opus", "flac", "none", "titled")}
            print(f"  {name:8} took {kinds}")
            agreed.add(tuple(kinds.values()))
    if len(agreed) > 1:
        print("  warning: the readers do not agree on what the files are")
    runs = run_rounds(tools, args.rounds)

    print()
    table = Table("Reader", *FIGURE_HEADS, "ours against it")
    ours = median_of(runs["ours"])
    for name, _, _ in tools:
        wall = median_of(runs[name])
        if name == "ours":
            versus = ""
        elif name == "floor":
            versus = f"{ours / wall:.2f}x its time"
        else:
            versus = f"{wall / ours:.2f}x its files/s"
        table.add(name, *figures(runs[name], len(files)), versus)
    table.print()
    return {name: median_of(runs[name]) for name in runs}


def bytes_read(args, files):
    with open(os.path.join(args.corpus, "size-pair.txt")) as f:
        pair = f.read().split()
    readers = [
        ("ours", [os.path.join(args.tools, "sonivert_read"), "--io"]),
        ("TagLib", [os.path.join(args.tools, "taglib_read"), "--io"]),
        ("mutagen", [PYTHON, os.path.join(HERE, "mutagen_read.py"), "--io"]),
        ("floor", [os.path.join(args.tools, "floor_read"), "--io"]),
    ]
    one = os.path.join(args.scratch, "one.txt")
    columns = [f"{os.path.basename(name)} ({os.path.getsize(name) / 1e6:.2f} MB)" for name in pair]
    table = Table("Reader", *columns, "corpus, per file")
    for label, command in readers:
        cells = []
        for name in pair:
            found = measure(command + [write_list(one, [name])]).found
            cells.append(f"{found['rchar']:,}")
        found = measure(command + [os.path.join(args.corpus, "files.txt")]).found
        cells.append(f"{found['rchar'] / len(files):,.0f}")
        table.add(label, *cells)
    table.print()


def saving(args, files):
    mp3 = [name for name in files if name.endswith(".mp3")]
    in_place = [name for name in mp3 if 0 < id3v2_tag_size(name) <= IN_PLACE_TAG_LIMIT]
    rebuilt = [name for name in mp3 if name not in set(in_place)]
    ogg = [name for name in files if name.endswith(".ogg")]
    with open(os.path.join(args.corpus, "size-pair.txt")) as f:
        large_ogg = [name for name in f.read().split() if name.endswith("50MB.ogg")]

    tool = lambda program: os.path.join(args.tools, program)
    no_fsync = dict(os.environ, LD_PRELOAD=tool("libno_fsync.so"))
    copy_tools = lambda listed: [
        ("copy", [tool("floor_copy"), listed], None),
        ("copy+fsync", [tool("floor_copy"), "--fsync", listed], None),
    ]
    scratch = os.path.join(args.scratch, "files")
    listed = os.path.join(args.scratch, "save.txt")

    # (key, title, files, what the writers save, whether every save rewrites the file)
    sets = [
        ("in place", "ID3v2 title, in place (old tag has room)", in_place, "id3v2", False),
        ("rebuilt", "ID3v2 title, rebuilt (no tag, or a tag over 4096 bytes)", rebuilt, "id3v2", True),
        ("ogg", "Vorbis title (every save rewrites the file)", ogg, "ogg", True),
        ("large ogg", "Vorbis title into the 50 MB Ogg file of the size pair", large_ogg, "ogg", True),
    ]
    results = {}
    for key, title, names, kind, rewrites in sets:
        copies = [os.path.join(scratch, os.path.basename(name)) for name in names]
        write_list(listed, copies)
        tools = [("ours", [tool("sonivert_write"), kind, listed], None),
                 ("TagLib", [tool("taglib_write"), kind, listed], None)]
        if rewrites:
            tools.insert(1, ("ours, no fsync", [tool("sonivert_write"), kind, listed], no_fsync))
            tools += copy_tools(listed)

        def fresh_copies(_):
            shutil.rmtree(scratch, ignore_errors=True)
            os.makedirs(scratch)
            for name, copy in zip(names, copies):
                shutil.copyfile(name, copy)
            os.sync()

        resized = {name: 0 for name, _, _ in tools}

        def count_resized(name):
            resized[name] += sum(os.path.getsize(original) != os.path.getsize(copy)
                                 for original, copy in zip(names, copies))

        runs = run_rounds(tools, args.write_rounds, fresh_copies, None if rewrites else count_resized)
        for name, name_runs in runs.items():
            saved = {run.found["saved"] for run in name_runs}
            if saved != {len(names)}:
                print(f"  warning: {name} saved {sorted(saved)} of {len(names)} files")
            if resized[name]:
                print(f"  warning: {name} changed the size of {resized[name]} files that had room in place")

        print(f"\n  {title}: {len(names)} files, {sum(os.path.getsize(n) for n in names) / 1e6:.1f} MB")
        table = Table("Writer", *FIGURE_HEADS, "ours against it")
        ours = median_of(runs["ours"])
        for name, _, _ in tools:
            versus = "" if name == "ours" else f"{ours / median_of(runs[name]):.2f}x its time"
            table.add(name, *figures(runs[name], len(names)), versus)
        table.print()
        results[key] = {name: median_of(name_runs) for name, name_runs in runs.items()}
    shutil.rmtree(scratch, ignore_errors=True)
    return results


def verdicts(read, saved):
    lines = []
    ours = read["ours"]
    for peer, target in READ_SPEED_TARGETS.items():
        ratio = read[peer] / ours
        lines.append(f"reading, {ratio:.2f}x {peer}'s files/s (target at least {target}x): "
                     + ("met" if ratio >= target else "NOT met"))
    ratio = ours / read["floor"]
    lines.append(f"reading, {ratio:.2f}x the floor's time (target at most {READ_FLOOR_TARGET}x): "
                 + ("met" if ratio <= READ_FLOOR_TARGET else "NOT met"))
    in_place = saved["in place"]
    ratio = in_place["TagLib"] / in_place["ours"]
    lines.append(f"in-place ID3v2 saves, {ratio:.2f}x TagLib's files/s (target at least 1x): "
                 + ("met" if ratio >= 1 else "NOT met"))
    # A save writes the new file to disk before it takes the old one's place, so the copy
    # that it is held against is flushed as well.
    for key, what in (("ogg", "the corpus"), ("large ogg", "the 50 MB file")):
        ratio = saved[key]["ours"] / saved[key]["copy+fsync"]
        lines.append(f"Ogg saves of {what}, {ratio:.2f}x the time of copying each file once with fsync "
                     "(target at most 1x): " + ("met" if ratio <= 1 else "NOT met"))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--before")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--write-rounds", type=int, default=5)
    args = parser.parse_args()
    args.corpus = os.path.abspath(args.corpus)
    args.tools = os.path.abspath(args.tools)
    if args.before:
        args.before = os.path.abspath(args.before)
    args.scratch = args.corpus + "-scratch"
    os.makedirs(args.scratch, exist_ok=True)
    global TOOLS, SCRATCH
    TOOLS, SCRATCH = args.tools, args.scratch

    with open(os.path.join(args.corpus, "files.txt")) as f:
        files = f.read().split()
    kinds = {ext: sum(name.endswith(ext) for name in files) for ext in (".mp3", ".ogg", ".opus", ".flac")}
    size = sum(os.path.getsize(name) for name in files)

    print(f"Peer benchmark, {datetime.datetime.now():%Y-%m-%d %H:%M}")
    for line in machine_lines(args.corpus):
        print(line)
    print(f"Corpus:   {len(files)} files ({kinds['.mp3']} MP3, {kinds['.ogg']} Ogg Vorbis, {kinds['.opus']} Ogg "
          f"Opus, {kinds['.flac']} FLAC), {size / 1e6:.1f} MB, {args.corpus}")
    print(f"Load:     {os.getloadavg()[0]:.2f} (1-minute load average before the runs)")
    print("Cache:    warm; every file was read once before the rounds, and each tool ran once untimed")
    print(f"Rounds:   {args.rounds} of reading, {args.write_rounds} of saving; each time is the median of the "
          "rounds (wall, and the child's user and system CPU time), peak memory the largest maximum resident set")

    warm(files)
    print("\nReading every file: tags and stream facts, one process per tool over the whole list")
    read = reading(args, files)

    print("\nBytes read (rchar of /proc/self/io) per loaded file: a 50 KB and a 50 MB file with the same tags")
    bytes_read(args, files)

    print("\nSaving a title into fresh copies of the files (copies made and synced before each run, untimed)")
    print("  'ours, no fsync': the same writer with fsync made a no-op by LD_PRELOAD (measurement only)")
    print("  'copy', 'copy+fsync': copy each file into name~ and rename it over the file, without and with fsync")
    saved = saving(args, files)

    print("\nTargets")
    for line in verdicts(read, saved):
        print("  " + line)
    print(f"\nLoad:     {os.getloadavg()[0]:.2f} (1-minute load average after the runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
