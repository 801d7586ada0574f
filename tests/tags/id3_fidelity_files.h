#pragma once

// MP3 files whose ID3v2 tags are as common players, rippers and taggers leave them, and
// the frames of a tag as mutagen reads them: what a save that changes one field must
// keep of every other frame.

#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace sonivert::test {

// Makes in `dir`, each in front of the same short MPEG stream, a tag of every kind
// below and gives the files' names:
// - written by mutagen, as version 2.3 and 2.4: text in UTF-16 and, in 2.4, UTF-8 and
//   UTF-16 big-endian; a title outside the code pages; two artists; track "1/10";
//   genre "(17)"; a full date; comments with descriptions ("iTunNORM", "iTunSMPB"),
//   a comment of 1,300 characters and a second one in German, both with an empty
//   description; a picture, lyrics, a user text, a file identifier, private data and
//   links with and without a description;
// - built byte by byte, as no tool writes them any more: a version 2.2 tag with a
//   picture ("PIC") and comments ("COM"), a version 2.4 tag with plain frame sizes and
//   a picture, an unsynchronised version 2.3 tag with a picture.
std::vector<std::string> MakeFidelityFiles(const TempDir& dir);

// The frames of the file's ID3v2 tag as mutagen reads them: each frame's key (its ID
// with description and language) to its content. The date frames ("TYER", "TDAT",
// "TIME", "TDRC") give one entry "date", the date that mutagen makes of them; frames
// that mutagen does not know give their data in hexadecimal.
std::map<std::string, std::string> MutagenFrames(const std::string& path);

// The entry of the editor's own frame ("TEDT") in MutagenFrames.
std::pair<std::string, std::string> EditorFrameEntry();

}  // namespace sonivert::test
