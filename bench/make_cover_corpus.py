#!/usr/bin/python3
"""Makes the corpora of the benchmark of in-place saves, one for each of its rows: files
of one format and one size, each with a tag that may hold a cover picture (an ID3v2.3
tag in MP3 files; Vorbis comments and a PICTURE block in FLAC files), tagged by
python3-mutagen with the padding that mutagen chooses itself, as a library tagged by a
common tagger is.

    bench/make_cover_corpus.py --row NAME [--count N] [--out DIR]

The rows (NAME: files by default, format and size of a file, cover):

    1k-tag     2,000 MP3 files of 0.1 MB, no cover (a tag of about 1.3 KB)
    60k-cover    300 MP3 files of 5 MB, a cover of 60 KiB (a tag of about 66 KB)
    2m-cover     200 MP3 files of 7 MB, a cover of 2 MiB
    flac-cover   300 FLAC files of 5 MB, a cover of 500 KB

The audio is one stream of noise encoded once, by lame at 128 kbit/s or by flac (which
cannot make noise smaller); the files differ in their tags (title, artist, album,
track, year, cover). A corpus is made once and reused from
~/.cache/sonivert-bench/in-place-NAME-N (on the disk, not a memory file system); the
list of files is its files.txt. Prints the corpus's folder.
"""

import argparse
import collections
import os
import random
import shutil
import sys
import tempfile

from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, ID3, TALB, TCON, TIT2, TPE1, TRCK, TYER

from make_corpus import encode_noise, finish, made_before

RECIPE = "2"  # bump when the files change, so old corpora are made again
AUDIO_KBITS = 128

Row = collections.namedtuple("Row", "format count file_bytes cover_bytes")
ROWS = {
    "1k-tag": Row("mp3", 2000, 100 * 1000, 0),
    "60k-cover": Row("mp3", 300, 5 * 1000 * 1000, 60 * 1024),
    "2m-cover": Row("mp3", 200, 7 * 1000 * 1000, 2 * 1024 * 1024),
    "flac-cover": Row("flac", 300, 5 * 1000 * 1000, 500 * 1000),
}


def audio_bytes(row):
    """The audio of a file of the row: its size less the cover and the rest of the tag.
    In an MP3 file that is mutagen's padding (1 KiB and a thousandth of the audio) and
    about 200 bytes of text frames; in a FLAC file about 10 KB of other blocks, comments
    and padding."""
    if row.format == "flac":
        return row.file_bytes - row.cover_bytes - 10 * 1000
    return (row.file_bytes - row.cover_bytes - 1024 - 200) * 1000 // 1001


def encode_audio(work, row):
    """The one stream of noise that every file of the row holds."""
    if row.format == "flac":
        audio = os.path.join(work, "audio.flac")
        encode_noise(["flac", "--silent", "--force-raw-format", "--endian=little", "--sign=signed",
                      "--channels=2", "--bps=16", "--sample-rate=44100", "-o", audio, "-"],
                     audio_bytes(row) / (44100 * 4), seed=1)
    else:
        audio = os.path.join(work, "audio.mp3")
        encode_noise(["lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "-m", "s",
                      "-b", str(AUDIO_KBITS), "-q", "9", "-", audio],
                     audio_bytes(row) * 8 / (AUDIO_KBITS * 1000), seed=1)
    return audio


def tag_mp3(path, number, cover_bytes, rng):
    tags = ID3()
    tags.add(TIT2(encoding=1, text=f"Track {number}"))
    tags.add(TPE1(encoding=1, text=f"Artist {number % 37}"))
    tags.add(TALB(encoding=1, text=f"Album {number % 50}"))
    tags.add(TRCK(encoding=1, text=str(number % 20 + 1)))
    tags.add(TYER(encoding=1, text=str(1970 + number % 50)))
    tags.add(TCON(encoding=1, text="Electronic"))
    if cover_bytes:
        # A JPEG start marker and random bytes: what matters is the size of the frame.
        tags.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="",
                      data=b"\xFF\xD8\xFF\xE0" + rng.randbytes(cover_bytes - 4)))
    tags.save(path, v2_version=3, v1=0)


def tag_flac(path, number, cover_bytes, rng):
    audio = FLAC(path)
    audio["TITLE"] = f"Track {number}"
    audio["ARTIST"] = f"Artist {number % 37}"
    audio["ALBUM"] = f"Album {number % 50}"
    audio["TRACKNUMBER"] = str(number % 20 + 1)
    audio["DATE"] = str(1970 + number % 50)
    audio["GENRE"] = "Electronic"
    picture = Picture()
    picture.type = 3
    picture.mime = "image/jpeg"
    picture.width = picture.height = 1000
    picture.depth = 24
    picture.data = b"\xFF\xD8\xFF\xE0" + rng.randbytes(cover_bytes - 4)
    audio.add_picture(picture)
    audio.save()


TAGGERS = {"mp3": tag_mp3, "flac": tag_flac}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--row", required=True, choices=ROWS)
    parser.add_argument("--count", type=int)
    parser.add_argument("--out", default=os.path.expanduser("~/.cache/sonivert-bench"))
    args = parser.parse_args()
    row = ROWS[args.row]
    count = args.count or row.count

    out = os.path.abspath(os.path.join(args.out, f"in-place-{args.row}-{count}"))
    if made_before(out, RECIPE):
        print(out)
        return

    with tempfile.TemporaryDirectory(dir=out) as work:
        audio = encode_audio(work, row)
        files = []
        for number in range(count):
            path = os.path.join(out, f"{number:04d}.{row.format}")
            shutil.copyfile(audio, path)
            TAGGERS[row.format](path, number, row.cover_bytes, random.Random(number))
            files.append(path)

    finish(out, RECIPE, files)
    print(out)


if __name__ == "__main__":
    sys.exit(main())
