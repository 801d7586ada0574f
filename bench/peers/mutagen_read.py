#!/usr/bin/python3
"""mutagen's reader in the peer benchmark: opens every listed file with mutagen.File,
which picks the format from the file's content, and takes the same facts as the
format library's reader: the tag fields and the stream's bit rate, sample rate,
channels and length.

    mutagen_read.py [--io] LIST

Prints the same JSON line as sonivert_read.
"""

import json
import os
import sys

import mutagen
from mutagen.flac import FLAC
from mutagen.mp3 import MP3
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis

ID3_FIELDS = ("TIT2", "TPE1", "TALB", "TDRC", "TCON", "TRCK", "COMM::eng")
VORBIS_FIELDS = ("title", "artist", "album", "date", "genre", "tracknumber", "comment")


def bytes_read():
    """rchar of this process, and the bytes of this query itself."""
    fd = os.open("/proc/self/io", os.O_RDONLY)
    try:
        text = os.read(fd, 1024)
    finally:
        os.close(fd)
    for line in text.decode().splitlines():
        if line.startswith("rchar:"):
            return int(line.split()[1]), len(text)
    return -1, len(text)


def main():
    args = sys.argv[1:]
    count_bytes = args[:1] == ["--io"]
    if count_bytes:
        args = args[1:]
    if len(args) != 1:
        print("usage: mutagen_read.py [--io] LIST", file=sys.stderr)
        return 2
    with open(args[0]) as f:
        names = f.read().splitlines()

    tally = {"files": len(names), "mp3": 0, "ogg": 0, "opus": 0, "flac": 0, "none": 0, "titled": 0,
             "text_bytes": 0}
    facts = 0.0
    if count_bytes and names:
        # mutagen imports the module of each format on its first use; those reads of
        # Python files are not reads of the audio files.
        mutagen.File(names[0])
    before = bytes_read()
    for name in names:
        try:
            audio = mutagen.File(name)
        except mutagen.MutagenError:
            audio = None
        if isinstance(audio, MP3):
            fields, kind = ID3_FIELDS, "mp3"
        elif isinstance(audio, OggVorbis):
            fields, kind = VORBIS_FIELDS, "ogg"
        elif isinstance(audio, OggOpus):
            fields, kind = VORBIS_FIELDS, "opus"
        elif isinstance(audio, FLAC):
            fields, kind = VORBIS_FIELDS, "flac"
        else:
            tally["none"] += 1
            continue
        tags = audio.tags or {}
        texts = [str(tags[key]) for key in fields if key in tags]
        tally["text_bytes"] += sum(len(text) for text in texts)
        tally["titled"] += bool(texts and (fields[0] in tags))
        info = audio.info
        # mutagen gives an Opus stream neither a bit rate nor a sample rate.
        facts += getattr(info, "bitrate", 0) + getattr(info, "sample_rate", 0) + info.channels + info.length
        tally[kind] += 1
    after = bytes_read()

    if count_bytes:
        tally["rchar"] = after[0] - before[0] - before[1]
    tally["facts"] = facts
    print(json.dumps(tally))
    return 0


if __name__ == "__main__":
    sys.exit(main())
