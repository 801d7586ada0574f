#!/usr/bin/python3
"""mutagen's writer in the benchmark of in-place saves: saves the year (DATE) into the
Vorbis comments of every listed FLAC file, opening each file first, with mutagen's own
choice of padding.

    mutagen_write.py flac-year LIST YEAR

Prints {"files": ..., "saved": ..., "failed": ...}.
"""

import json
import sys

from mutagen.flac import FLAC


def main():
    if len(sys.argv) != 4 or sys.argv[1] != "flac-year":
        print("usage: mutagen_write.py flac-year LIST YEAR", file=sys.stderr)
        return 2
    with open(sys.argv[2]) as f:
        names = f.read().splitlines()
    saved = 0
    for name in names:
        audio = FLAC(name)
        audio["DATE"] = sys.argv[3]
        audio.save()
        saved += 1
    print(json.dumps({"files": len(names), "saved": saved, "failed": len(names) - saved}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
