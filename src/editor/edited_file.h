#pragma once

// One interface of a file loaded for editing, whatever its format: its kind, its tags
// (for an MP3 file the ID3v2 and the ID3v1 tag, for an Ogg Vorbis, Ogg Opus or FLAC file
// its Vorbis comments), each with the fields it has, their texts, a way to set them and
// to save the tag, and the facts of the audio stream. An adapter per format stands behind it, over the format objects
// that every load goes through (Formats), which the window keeps for its whole run.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/file_kind.h"
#include "editor/tag_fields.h"
#include "editor/write_fields.h"

namespace sonivert {
class TFlac;
class TMPEGaudio;
class TOggVorbis;
class TOpus;
}  // namespace sonivert

namespace sonivert::editor {

enum class TagKind { Id3v2, Id3v1, VorbisComments };

class EditedTag {
 public:
  virtual ~EditedTag() = default;

  virtual TagKind Kind() const = 0;
  // Whether the file holds the tag: an MP3 file may lack either ID3 tag.
  virtual bool Exists() const = 0;
  // The fields the tag has, in the order of Field.
  virtual std::span<const Field> Fields() const = 0;
  // A field's text, whole, Track in decimal ("0" when there is none); empty for a field
  // the tag does not have.
  virtual UnicodeText Text(Field field) const = 0;
  // Sets the fields that have a text, in the order of Field; the tag takes only the
  // fields it has. A Track counts by the track rule in the tag's width (16 bits, 8 for
  // ID3v1): a text that does not count leaves the number as it is, and digits beyond a
  // signed 32-bit integer raise platform::ConvertError, after the fields before Track
  // have been set.
  virtual void SetFields(const FieldTexts& texts) = 0;
  // Saves the tag as it holds it now into `fileName`, and tells what came of it. The
  // Vorbis comments raise platform::FileOpenError when the file cannot be opened.
  virtual WriteOutcome Save(const std::string& fileName) = 0;
};

// A play time, shown in the style of its format: that of MPEG audio, or that of the Ogg
// mode, which Ogg Opus and FLAC files share.
struct PlayTime {
  enum class Style { Mpeg, Ogg };
  double seconds;
  Style style;
};
// A fact is text (ASCII), a whole number or a play time.
using FactValue = std::variant<std::string, int64_t, PlayTime>;

// One row of the window's stream-facts box, counted from its top.
struct StreamFact {
  int row;
  FactValue value;
};

class EditedFile {
 public:
  virtual ~EditedFile() = default;

  virtual FileKind Kind() const = 0;
  // The tags, the one of the window's left column first; none for a file of kind None.
  virtual std::span<EditedTag* const> Tags() = 0;
  // The facts of the audio stream, for the rows of the box that the file's kind fills.
  virtual std::vector<StreamFact> Facts() const = 0;

  // The tag of the window's left column: the ID3v2 tag or the comments. The file must
  // have a kind.
  EditedTag& MainTag() { return *Tags().front(); }
};

// The format objects that every load for editing goes through, one of each format; a
// load replaces what they held. They are the caller's and must outlive this object.
class Formats {
 public:
  Formats(TMPEGaudio& mpeg, TOggVorbis& ogg, TOpus& opus, TFlac& flac);
  ~Formats();
  Formats(const Formats&) = delete;
  Formats& operator=(const Formats&) = delete;

  // Loads `fileName` the editor's way, opening it once: an interrupted save of it is
  // undone first; then the format objects read it in the order of the kind rule
  // (DecideKind), each only when the ones before found the file not of their kind. A
  // file of no kind gives an edited file of kind None. A file that cannot be opened
  // raises platform::FileOpenError, with every format object reset.
  std::unique_ptr<EditedFile> Load(const std::string& fileName);

  // The tags of the format objects, whatever they hold now: the single-file commands
  // save them into the current file ("saveOGGtag" in any mode), keeping what the
  // objects read last in the fields that they do not set.
  EditedTag& Id3v2();
  EditedTag& Id3v1();
  // The comments of the reader of that kind's files: those of Ogg Opus or FLAC files,
  // and those of Ogg Vorbis files for every other kind ("saveOGGtag" outside the Ogg
  // mode writes into Ogg Vorbis files only).
  EditedTag& Comments(FileKind kind);

 private:
  struct Adapters;
  TMPEGaudio& mpeg_;
  TOggVorbis& ogg_;
  TOpus& opus_;
  TFlac& flac_;
  std::unique_ptr<Adapters> adapters_;
};

}  // namespace sonivert::editor
