#!/usr/bin/python3
"""Copies a corpus for a benchmark that changes its files, optionally padding every
file to several megabytes with real audio, and writes the copy's list of files.

    bench/work_copy.py --list FILES.txt --out DIR [--pad-mb N]

Padding inserts a long encoded stream after each file's own audio: for MP3 files
before the ID3v1 tag (MPEG streams played one after the other), for Ogg Vorbis files
at the end (a chained second logical stream). The tags stay where they were, and the
files stay valid audio of their kind. The two long streams, of about N MB each, are
encoded once from noise by lame and oggenc and kept next to the corpus folder.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

RATE = 44100
MP3_KBPS = 128
OGG_KBPS = 192


def encode_long_streams(folder, pad_mb):
    """The cached long MP3 and Ogg streams of about pad_mb megabytes."""
    mp3 = os.path.join(folder, f"long-{pad_mb}mb.mp3")
    ogg = os.path.join(folder, f"long-{pad_mb}mb.ogg")
    if os.path.exists(mp3) and os.path.exists(ogg):
        return mp3, ogg
    seconds = pad_mb * 1024 * 1024 * 8 // (MP3_KBPS * 1000)
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "noise.wav")
        with wave.open(wav, "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(os.urandom(seconds * RATE * 4))
        subprocess.run(["lame", "--quiet", "-b", str(MP3_KBPS), wav, mp3 + ".part"], check=True)
        ogg_seconds = seconds * MP3_KBPS // OGG_KBPS
        with wave.open(wav, "rb") as full, wave.open(wav + ".short", "wb") as short:
            short.setparams(full.getparams())
            short.writeframes(full.readframes(ogg_seconds * RATE))
        subprocess.run(["oggenc", "--quiet", "--managed", "-b", str(OGG_KBPS), "-o", ogg + ".part",
                        wav + ".short"], check=True)
    os.replace(mp3 + ".part", mp3)
    os.replace(ogg + ".part", ogg)
    return mp3, ogg


def id3v2_size(data):
    if len(data) < 10 or data[:3] != b"ID3":
        return 0
    size = 0
    for byte in data[6:10]:
        size = size << 7 | (byte & 0x7F)
    return 10 + size


def padded_mp3(source, target, long_audio):
    with open(source, "rb") as f:
        data = f.read()
    end = len(data) - 128 if data[-128:-125] == b"TAG" else len(data)
    with open(target, "wb") as out:
        out.write(data[:end])
        out.write(long_audio)
        out.write(data[end:])


def padded_ogg(source, target, long_stream):
    shutil.copyfile(source, target)
    with open(target, "ab") as out:
        out.write(long_stream)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--pad-mb", type=int, default=0)
    args = parser.parse_args()

    with open(args.list) as f:
        sources = [line.strip() for line in f if line.strip()]
    os.makedirs(args.out, exist_ok=True)
    if args.pad_mb:
        folder = os.path.dirname(os.path.dirname(os.path.abspath(args.list)))
        mp3, ogg = encode_long_streams(folder, args.pad_mb)
        with open(mp3, "rb") as f:
            data = f.read()
            long_mp3 = data[id3v2_size(data):]
        with open(ogg, "rb") as f:
            long_ogg = f.read()

    copies = []
    for source in sources:
        target = os.path.join(args.out, os.path.basename(source))
        if not args.pad_mb:
            shutil.copyfile(source, target)
        elif source.endswith(".ogg"):
            padded_ogg(source, target, long_ogg)
        else:
            padded_mp3(source, target, long_mp3)
        copies.append(target)
    with open(os.path.join(args.out, "files.txt"), "w") as f:
        f.write("\n".join(copies) + "\n")


if __name__ == "__main__":
    sys.exit(main())
