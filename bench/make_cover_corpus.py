#!/usr/bin/python3
"""Makes the corpus of the benchmark of in-place saves: N MP3 files of about 5 MB, each
with an ID3v2.3 tag that holds a cover picture of 60 KB, or N FLAC files of about 5 MB,
each with a PICTURE block of 500 KB and Vorbis comments, tagged by python3-mutagen with
the padding that mutagen chooses itself, as a library tagged by a common tagger is.

    bench/make_cover_corpus.py [--format mp3|flac] [--count N] [--out DIR]

The audio is one stream of noise encoded once, by lame at 128 kbit/s or by flac (which
cannot make noise smaller); the files differ in their tags (title, artist, album,
track, year, cover). The corpus is made once and reused from
~/.cache/sonivert-bench/cover-corpus-N, or flac-cover-corpus-N (on the disk, not a
memory file system); the list of files is DIR/files.txt.
"""

import argparse
import os
import random
import shutil
import sys
import tempfile

from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, ID3, TALB, TCON, TIT2, TPE1, TRCK, TYER

from make_corpus import encode_noise, finish, made_before

RECIPE = "1"  # bump when the files change, so old corpora are made again
AUDIO_BYTES = 5 * 1000 * 1000 - 70 * 1000
AUDIO_KBITS = 128
COVER_BYTES = 60 * 1024
FLAC_AUDIO_BYTES = 5 * 1000 * 1000 - 510 * 1000
FLAC_COVER_BYTES = 500 * 1000


def tag_mp3(path, number, rng):
    tags = ID3()
    tags.add(TIT2(encoding=1, text=f"Track {number}"))
    tags.add(TPE1(encoding=1, text=f"Artist {number % 37}"))
    tags.add(TALB(encoding=1, text=f"Album {number % 50}"))
    tags.add(TRCK(encoding=1, text=str(number % 20 + 1)))
    tags.add(TYER(encoding=1, text=str(1970 + number % 50)))
    tags.add(TCON(encoding=1, text="Electronic"))
    # A JPEG start marker and random bytes: what matters is the size of the frame.
    tags.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="",
                  data=b"\xFF\xD8\xFF\xE0" + rng.randbytes(COVER_BYTES - 4)))
    tags.save(path, v2_version=3, v1=0)


def tag_flac(path, number, rng):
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
    picture.data = b"\xFF\xD8\xFF\xE0" + rng.randbytes(FLAC_COVER_BYTES - 4)
    audio.add_picture(picture)
    audio.save()


def encode_audio(work, file_format):
    """The one stream of noise that every file of the corpus holds."""
    if file_format == "flac":
        audio = os.path.join(work, "audio.flac")
        encode_noise(["flac", "--silent", "--force-raw-format", "--endian=little", "--sign=signed",
                      "--channels=2", "--bps=16", "--sample-rate=44100", "-o", audio, "-"],
                     FLAC_AUDIO_BYTES / (44100 * 4), seed=1)
    else:
        audio = os.path.join(work, "audio.mp3")
        encode_noise(["lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "-m", "s",
                      "-b", str(AUDIO_KBITS), "-q", "9", "-", audio],
                     AUDIO_BYTES * 8 / (AUDIO_KBITS * 1000), seed=1)
    return audio


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--format", choices=("mp3", "flac"), default="mp3")
    parser.add_argument("--count", type=int, default=500)
    parser.add_argument("--out")
    args = parser.parse_args()

    prefix = "flac-cover-corpus" if args.format == "flac" else "cover-corpus"
    out = os.path.abspath(f"{args.out or os.path.expanduser('~/.cache/sonivert-bench/' + prefix)}-{args.count}")
    if made_before(out, RECIPE):
        print(out)
        return

    tag = tag_flac if args.format == "flac" else tag_mp3
    with tempfile.TemporaryDirectory(dir=out) as work:
        audio = encode_audio(work, args.format)
        files = []
        for number in range(args.count):
            path = os.path.join(out, f"{number:04d}.{args.format}")
            shutil.copyfile(audio, path)
            tag(path, number, random.Random(number))
            files.append(path)

    finish(out, RECIPE, files)
    print(out)


if __name__ == "__main__":
    sys.exit(main())
