#!/usr/bin/python3
"""Makes the benchmark corpus: N different audio files, a realistic mix of MP3, Ogg
Vorbis, Ogg Opus and FLAC, encoded by Debian's lame, oggenc, opusenc and flac from short
generated tones and tagged with python3-mutagen.

    bench/make_corpus.py [--count N] [--out DIR]

The corpus is made once and reused: a folder that already holds a finished corpus of
the same size and recipe is left alone. The list of files is DIR/files.txt.

Mix (by file number): MP3 CBR and VBR with an ID3v2.3 tag, an ID3v2.4 tag (every
fourth of those with a cover picture of about 30 KB), an ID3v1 tag only, or ID3v2.3
and ID3v1 together; Ogg Vorbis, Ogg Opus and FLAC with a dozen comments (every fourth
FLAC file with a PICTURE block of about 30 KB). Every file differs from every other one
in its tags.

Beside the corpus, DIR/size-pair/ holds an MP3 file (ID3v2.3 and ID3v1), an Ogg Vorbis,
an Ogg Opus and a FLAC file of about 50 KB each, and the same four of about 50 MB, with
the same tags as their small twins; DIR/size-pair.txt lists them. They show whether the
bytes that a reader reads grow with the audio.
"""

import argparse
import concurrent.futures
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

from mutagen.id3 import (APIC, COMM, ID3, TALB, TCON, TDRC, TIT2, TPE1, TPE2, TRCK, TXXX,
                         TYER, USLT)
from mutagen.flac import FLAC, Picture
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis

RECIPE = "9"  # bump when the mix changes, so old corpora are made again
BASE_STREAMS = 24
KINDS = ["mp3_v23", "mp3_v24", "mp3_v1", "mp3_v23_v1", "ogg", "opus", "flac"]
# The kind of the stream that base stream i holds, by i modulo 8.
BASE_KINDS = ["mp3", "ogg", "mp3", "opus", "mp3", "ogg", "mp3", "flac"]
# Padding that mutagen leaves after the frames of an ID3v2 tag and after the entries
# of a Vorbis comment packet: room for a changed title, so that a save can write the
# tag in place. TagLib gives up ID3v2 padding beyond 1 KiB or 1% of the file (which
# would make it rewrite these short files), and mutagen's own choice for a 50 MB file
# (about 50 KB) would spread the comment packet over many pages; 512 bytes avoids both.
PADDING = 512


def write_tone(path, seconds, rate, channels, frequency):
    frames = int(seconds * rate)
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        samples = bytearray()
        for i in range(frames):
            for c in range(channels):
                value = 6000 * math.sin(2 * math.pi * frequency * (1 + 0.3 * c) * i / rate)
                value += 1500 * math.sin(2 * math.pi * frequency * 2.01 * i / rate)
                samples += struct.pack("<h", int(value))
        out.writeframes(bytes(samples))


def make_base(work, index):
    """One encoded stream of the kind BASE_KINDS gives: MP3 (CBR or VBR), Ogg Vorbis, Ogg
    Opus or FLAC."""
    rng = random.Random(index)
    rate = [44100, 48000, 32000, 22050][index % 4]
    channels = 1 if index % 5 == 0 else 2
    wav = os.path.join(work, f"base{index}.wav")
    write_tone(wav, rng.uniform(2.0, 4.0), rate, channels, rng.uniform(180, 900))
    kind = BASE_KINDS[index % len(BASE_KINDS)]
    out = os.path.join(work, f"base{index}.{kind}")
    if kind == "mp3":
        mode = ["-b", "128"] if index % 4 == 0 else ["-V", str(2 + index % 5)]
        subprocess.run(["lame", "--quiet", *mode, wav, out], check=True)
    elif kind == "ogg":
        subprocess.run(["oggenc", "--quiet", "-q", str(2 + index % 5), "-o", out, wav], check=True)
    elif kind == "opus":
        subprocess.run(["opusenc", "--quiet", "--bitrate", str(48 + 16 * (index % 4)), wav, out], check=True)
    else:
        subprocess.run(["flac", "--silent", "-o", out, wav], check=True)
    os.remove(wav)
    return out


def cover_picture(rng):
    # A JPEG start marker and random bytes: what matters here is the size of the frame.
    return b"\xff\xd8\xff\xe0" + rng.randbytes(30 * 1024)


def tag_mp3(path, kind, number, rng):
    title, artist, album = f"Title {number}", f"Artist {number % 97}", f"Album {number % 211}"
    if kind in ("mp3_v23", "mp3_v24", "mp3_v23_v1"):
        tag = ID3()
        tag.add(TIT2(encoding=3, text=title))
        tag.add(TPE1(encoding=3, text=artist))
        tag.add(TALB(encoding=3, text=album))
        tag.add(TRCK(encoding=3, text=f"{number % 20 + 1}/20"))
        tag.add(TCON(encoding=3, text="Rock"))
        tag.add(COMM(encoding=3, lang="eng", desc="", text=f"Comment {number}"))
        tag.add(TPE2(encoding=3, text=f"Album artist {number % 13}"))
        tag.add(TXXX(encoding=3, desc="REPLAYGAIN_TRACK_GAIN", text=f"{rng.uniform(-9, 3):.2f} dB"))
        if kind == "mp3_v24":
            tag.add(TDRC(encoding=3, text=str(1970 + number % 50)))
            if number % 4 == 0:
                tag.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Cover",
                             data=cover_picture(rng)))
            tag.save(path, v2_version=4, padding=lambda info: PADDING)
        else:
            tag.add(TYER(encoding=1, text=str(1970 + number % 50)))
            tag.add(USLT(encoding=1, lang="eng", desc="", text=f"Lyrics of song {number}"))
            tag.save(path, v2_version=3, v1=0, padding=lambda info: PADDING)
    if kind in ("mp3_v1", "mp3_v23_v1"):
        with open(path, "ab") as out:
            block = bytearray(128)
            block[0:3] = b"TAG"
            for offset, size, text in ((3, 30, title), (33, 30, artist), (63, 30, album),
                                       (93, 4, str(1970 + number % 50))):
                data = text.encode("latin-1")[:size]
                block[offset:offset + len(data)] = data
            block[126] = number % 20 + 1
            block[127] = number % 148
            out.write(bytes(block))


def tag_comments(path, number, rng):
    """A dozen Vorbis comments of an Ogg Vorbis, Ogg Opus or FLAC file."""
    audio = {".ogg": OggVorbis, ".opus": OggOpus, ".flac": FLAC}[os.path.splitext(path)[1]](path)
    audio["TITLE"] = f"Title {number}"
    audio["ARTIST"] = f"Artist {number % 97}"
    audio["ALBUM"] = f"Album {number % 211}"
    audio["DATE"] = str(1970 + number % 50)
    audio["GENRE"] = "Electronic"
    audio["TRACKNUMBER"] = str(number % 20 + 1)
    audio["COMMENT"] = f"Comment {number}"
    audio["ALBUMARTIST"] = f"Album artist {number % 13}"
    audio["COMPOSER"] = f"Composer {number % 31}"
    audio["DISCNUMBER"] = "1"
    audio["REPLAYGAIN_TRACK_GAIN"] = f"{rng.uniform(-9, 3):.2f} dB"
    audio["REPLAYGAIN_TRACK_PEAK"] = f"{rng.uniform(0.5, 1):.6f}"
    if isinstance(audio, FLAC) and number % 4 == 0:
        picture = Picture()
        picture.type, picture.mime, picture.desc = 3, "image/jpeg", "Cover"
        picture.data = cover_picture(rng)
        audio.add_picture(picture)
    audio.save(padding=lambda info: PADDING)


# Bit rate of the streams of the size pair, and the kbit/s that oggenc -q 10 gives for
# full-scale noise, which sets how many seconds make the wanted size; FLAC cannot make
# noise smaller than its 1411 kbit/s.
PAIR_MP3_KBITS = 320
PAIR_OGG_KBITS = 500
PAIR_OPUS_KBITS = 256
PAIR_FLAC_KBITS = 1411
PAIR_SIZES = {"50KB": 50 * 1000, "50MB": 50 * 1000 * 1000}


def encode_noise(command, seconds, seed):
    """Feeds `seconds` of 16-bit stereo noise at 44100 Hz to an encoder's standard input."""
    rng = random.Random(seed)
    remaining = int(seconds * 44100) * 4
    # oggenc warns about raw input on every run; what encoders say is shown on failure.
    with subprocess.Popen(command, stdin=subprocess.PIPE, stderr=subprocess.PIPE) as encoder:
        while remaining > 0:
            chunk = min(remaining, 1 << 20)
            encoder.stdin.write(rng.randbytes(chunk))
            remaining -= chunk
        _, messages = encoder.communicate()
    if encoder.returncode != 0:
        sys.stderr.write(messages.decode(errors="replace"))
        raise subprocess.CalledProcessError(encoder.returncode, command)


def make_size_pair(folder):
    """An MP3, an Ogg Vorbis, an Ogg Opus and a FLAC file of about 50 KB and of about 50
    MB, tagged alike."""
    files = []
    for label, size in PAIR_SIZES.items():
        mp3 = os.path.join(folder, f"{label}.mp3")
        encode_noise(["lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "-m", "s",
                      "-b", str(PAIR_MP3_KBITS), "-q", "9", "-", mp3],
                     size * 8 / (PAIR_MP3_KBITS * 1000), seed=size)
        tag_mp3(mp3, "mp3_v23_v1", 0, random.Random(0))
        ogg = os.path.join(folder, f"{label}.ogg")
        encode_noise(["oggenc", "--quiet", "-r", "-R", "44100", "-B", "16", "-C", "2", "-q", "10",
                      "-o", ogg, "-"],
                     size * 8 / (PAIR_OGG_KBITS * 1000), seed=size + 1)
        tag_comments(ogg, 0, random.Random(0))
        opus = os.path.join(folder, f"{label}.opus")
        encode_noise(["opusenc", "--quiet", "--raw", "--raw-rate", "44100", "--raw-chan", "2",
                      "--bitrate", str(PAIR_OPUS_KBITS), "--hard-cbr", "-", opus],
                     size * 8 / (PAIR_OPUS_KBITS * 1000), seed=size + 2)
        tag_comments(opus, 0, random.Random(0))
        flac = os.path.join(folder, f"{label}.flac")
        encode_noise(["flac", "--silent", "--force-raw-format", "--endian=little", "--sign=signed",
                      "--channels=2", "--bps=16", "--sample-rate=44100", "-o", flac, "-"],
                     size * 8 / (PAIR_FLAC_KBITS * 1000), seed=size + 3)
        tag_comments(flac, 0, random.Random(0))
        files += [mp3, ogg, opus, flac]
    return files


def made_before(out, recipe):
    """True when `out` holds a finished corpus of `recipe`; otherwise `out` is made empty
    for a new one."""
    stamp = os.path.join(out, "files.txt")
    recipe_file = os.path.join(out, "recipe")
    if os.path.exists(stamp) and os.path.exists(recipe_file) and open(recipe_file).read() == recipe:
        return True
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    return False


def finish(out, recipe, files):
    """Marks `out` as a finished corpus of `recipe` whose files are `files`."""
    with open(os.path.join(out, "recipe"), "w") as f:
        f.write(recipe)
    with open(os.path.join(out, "files.txt"), "w") as f:
        f.write("\n".join(files) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--out", default=os.path.expanduser(f"~/.cache/sonivert-bench/corpus"))
    args = parser.parse_args()

    out = os.path.abspath(f"{args.out}-{args.count}")
    if made_before(out, RECIPE):
        print(out)
        return

    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count()) as pool:
            bases = list(pool.map(make_base, [work] * BASE_STREAMS, range(BASE_STREAMS)))
        bases_of = {kind: [b for b in bases if b.endswith("." + kind)] for kind in set(BASE_KINDS)}
        files = []
        for number in range(args.count):
            rng = random.Random(number)
            kind = KINDS[number % len(KINDS)]
            extension = "mp3" if kind.startswith("mp3") else kind
            path = os.path.join(out, f"{number:05d}.{extension}")
            shutil.copyfile(bases_of[extension][number % len(bases_of[extension])], path)
            if extension == "mp3":
                tag_mp3(path, kind, number, rng)
            else:
                tag_comments(path, number, rng)
            files.append(path)

    pair_dir = os.path.join(out, "size-pair")
    os.makedirs(pair_dir)
    pair = make_size_pair(pair_dir)
    with open(os.path.join(out, "size-pair.txt"), "w") as f:
        f.write("\n".join(pair) + "\n")

    finish(out, RECIPE, files)
    print(out)


if __name__ == "__main__":
    sys.exit(main())
