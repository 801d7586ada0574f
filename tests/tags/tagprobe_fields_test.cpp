// tagprobe's "fields", the texts the window's left column shows, against what mutagen
// reads from every sample file of independent projects, whole and in every script. The
// reading rules make these differences, which the comparison applies to mutagen's
// texts: a field read through its stand-in (TIT1, TOPE, TOAL, TDRC; PERFORMER,
// DESCRIPTION) when its own frame or entry is missing or empty; a genre "(17)" read as its
// name and "(17)Rock" as what follows the last ")"; of several frames of one ID the
// last, and of several values in one frame the first; the
// track number as the number before "/" (hexadecimal after "0x" or "$"), 0 for none; the
// year as the first four characters of a date; the comment and the link of a frame with
// an empty description, the last of them; text stripped of the characters U+0000 to
// U+0020 at both ends; and text in encoding 0 read through the code page (1252).

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tags/genres.h"

namespace sonivert {
namespace {

using test::RunCommand;
using test::ShellQuote;

// Prints a line for each field of each file where tagprobe and mutagen disagree.
constexpr const char* kCompare = R"(
import json, subprocess, sys, glob, os
import mutagen
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.oggvorbis import OggVorbis

tagprobe, folder = sys.argv[1], sys.argv[2]

def strip(text):
    return text.strip(''.join(chr(c) for c in range(33)))

def code_page(text):
    out = ''
    for c in text:
        try:
            out += bytes([ord(c)]).decode('cp1252') if 0x80 <= ord(c) < 0xA0 else c
        except UnicodeDecodeError:
            out += c
    return out

def to_int(text):
    t = text.lstrip(' ')
    sign = 1
    if t[:1] in '+-' and t[:1]:
        sign = -1 if t[0] == '-' else 1
        t = t[1:]
    for prefix in ('0x', '0X', '$', 'x', 'X'):
        if t.startswith(prefix):
            digits = t[len(prefix):]
            if digits and all(c in '0123456789abcdefABCDEF' for c in digits):
                value = int(digits, 16)
                return sign * value if value < 2 ** 32 else None
            return None
    if t and all(c in '0123456789' for c in t):
        value = sign * int(t)
        return value if -2 ** 31 <= value < 2 ** 31 else None
    return None

GENRES = None
def genre_name(text):
    close = text.rfind(')')
    if close < 0:
        return text
    if close + 1 < len(text):
        return text[close + 1:]
    open_ = text.rfind('(', 0, close)
    number = text[open_ + 1:close] if open_ >= 0 else ''
    if number.isdigit() and int(number) < len(GENRES):
        return GENRES[int(number)]
    return ''

def first_text(frame, version=4):
    if frame is None:
        return None
    # mutagen joins the frames of one ID into one; of several frames the last one is
    # the field, and only a version 2.4 frame holds several values of its own.
    text = str(frame.text[0 if version == 4 else -1]) if frame.text else ''
    if getattr(frame, 'encoding', 1) == 0:
        text = code_page(text)
    return strip(text.split('\0')[0])

def mp3_fields(path):
    try:
        tag = ID3(path, translate=False, load_v1=False)
    except ID3NoHeaderError:
        tag = {}
    version = tag.version[1] if tag else 4
    def frame(frame_id):
        found = tag.getall(frame_id) if tag else []
        return found[-1] if found else None
    def text_of(f):
        return first_text(f, version)
    def with_fallback(own_id, fallback_id, year=False):
        own, fallback = frame(own_id), frame(fallback_id)
        own_text = text_of(own)
        if own_text:
            return own_text
        fallback_text = text_of(fallback)
        if fallback is not None and (own is None or fallback_text):
            return fallback_text[:4] if year else fallback_text
        return own_text or ''
    def described(frame_id):
        found = [f for f in (tag.getall(frame_id) if tag else []) if f.desc == '']
        if not found:
            return ''
        f = found[-1]
        if frame_id == 'WXXX':
            return strip(code_page(f.url))
        return text_of(f)
    track = to_int((text_of(frame('TRCK')) or '').split('/')[0])
    return {
        'OrigArtist': text_of(frame('TOPE')) or '',
        'Title': with_fallback('TIT2', 'TIT1'),
        'Artist': with_fallback('TPE1', 'TOPE'),
        'Album': with_fallback('TALB', 'TOAL'),
        'Year': with_fallback('TYER', 'TDRC', year=True),
        'Comment': described('COMM'),
        'Genre': genre_name(text_of(frame('TCON')) or ''),
        'Composer': text_of(frame('TCOM')) or '',
        'Encoder': text_of(frame('TENC')) or '',
        'Copyright': text_of(frame('TCOP')) or '',
        'Link': described('WXXX'),
        'Language': text_of(frame('TLAN')) or '',
        'Track': str((track or 0) & 0xFFFF),
    }

def ogg_fields(path):
    values = {}
    for name, value in OggVorbis(path).tags:
        values[name.upper()] = strip(value)
    def with_fallback(own, fallback=None):
        return values.get(own) or (values.get(fallback, '') if fallback else '')
    number = values.get('TRACKNUMBER', '').split('/')[0]
    digits = number[1:] if number[:1] in '+-' else number
    track = int(number) & 0xFFFF if digits.isdigit() and -2 ** 31 <= int(number) < 2 ** 31 else 0
    return {'Title': with_fallback('TITLE'), 'Artist': with_fallback('ARTIST', 'PERFORMER'),
            'Album': with_fallback('ALBUM'), 'Date': with_fallback('DATE'), 'Genre': with_fallback('GENRE'),
            'Comment': with_fallback('COMMENT', 'DESCRIPTION'), 'Track': str(track)}

GENRES = json.loads(sys.argv[3])
compared = 0
for path in sorted(glob.glob(os.path.join(folder, '*', '*'))):
    if path.endswith('.md'):
        continue
    probe = json.loads(subprocess.run([tagprobe, path], capture_output=True, text=True).stdout)
    kind = probe['kind']
    if kind == 'none':
        if probe['fields'] != {}:
            print(path, 'fields of a file of neither kind')
        continue
    expected = mp3_fields(path) if kind == 'mp3' else ogg_fields(path)
    compared += 1
    for name, value in expected.items():
        if probe['fields'].get(name) != value:
            print(path, name, repr(probe['fields'].get(name)), '!=', repr(value))
print('compared', compared)
)";

TEST(TagprobeFieldsTest, EverySampleFileShowsWhatMutagenReads) {
  // The genre names, by number, as a JSON list (they hold no character to escape).
  std::string genres = "[";
  for (const char* name : GenreNames) genres += std::string(genres.size() > 1 ? ", \"" : "\"") + name + "\"";
  const test::CommandResult result =
      RunCommand(std::string(test::kPython) + " -c " + ShellQuote(kCompare) + " " + ShellQuote(SONIVERT_TAGPROBE) + " " +
                 ShellQuote(std::string(SONIVERT_TEST_DATA_DIR) + "/realworld") + " " + ShellQuote(genres + "]"));
  ASSERT_EQ(result.exitCode, 0);
  const size_t compared = result.output.rfind("compared ");
  ASSERT_NE(compared, std::string::npos) << result.output;
  EXPECT_EQ(result.output.substr(0, compared), "");
  // The files that the editor takes for MP3 or Ogg files, of 56.
  EXPECT_GE(std::stoi(result.output.substr(compared + 9)), 35);
}

}  // namespace
}  // namespace sonivert
