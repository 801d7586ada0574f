#include "editor/edited_file.h"

#include <array>

#include "editor/track_rule.h"
#include "flac/flac.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "opus/opus.h"
#include "platform/buffered_reader.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/undo_journal.h"
#include "tags/id3v1.h"
#include "tags/id3v2_fields.h"
#include "tags/vorbis_fields.h"

namespace sonivert::editor {
namespace {

template <typename Format>
WriteOutcome OutcomeOfSave(bool saved, FileKind kind, const Format& format) {
  if (saved) return {WriteResult::Written, kind, {}};
  return {WriteResult::NotWritten, kind, format.LastFailure()};
}

// The fields of a table of rows, in the order of Field.
template <size_t N, typename Rows>
std::array<Field, N> FieldsOf(const Rows& rows) {
  std::array<Field, N> fields{};
  size_t next = 0;
  for (Field field : kAllFields)
    for (const auto& row : rows)
      if (row.field == field) fields[next++] = field;
  return fields;
}

// A track text by the track rule, in the width of `Number`; nothing when it does not
// count.
template <typename Number>
std::optional<Number> TrackNumber(const UnicodeText& text) {
  const std::optional<int32_t> value = TrackRuleValue(text.Utf8());
  if (!value) return std::nullopt;
  return static_cast<Number>(*value);
}

// An adapter sets the fields it has one by one, in the order of Field.
class Adapter : public EditedTag {
 public:
  void SetFields(const FieldTexts& texts) final {
    for (Field field : Fields())
      if (const std::optional<UnicodeText>& text = texts[field]) Set(field, *text);
  }

 protected:
  virtual void Set(Field field, const UnicodeText& text) = 0;
};

// A number as text.
UnicodeText NumberText(unsigned number) { return UnicodeText::FromAscii(std::to_string(number)); }

class Id3v2Adapter final : public Adapter {
 public:
  explicit Id3v2Adapter(TID3v2& tag) : tag_(tag) {}

  TagKind Kind() const override { return TagKind::Id3v2; }
  bool Exists() const override { return tag_.Exists(); }
  std::span<const Field> Fields() const override { return kAllFields; }
  UnicodeText Text(Field field) const override {
    return field == Field::Track ? NumberText(tag_.Track()) : tag_.Text(field);
  }
  WriteOutcome Save(const std::string& fileName) override {
    return OutcomeOfSave(tag_.Save(fileName), FileKind::Mp3, tag_);
  }

 private:
  void Set(Field field, const UnicodeText& text) override {
    if (field != Field::Track)
      tag_.SetText(field, text);
    else if (const auto track = TrackNumber<uint16_t>(text))
      tag_.SetTrack(*track);
  }

  TID3v2& tag_;
};

class Id3v1Adapter final : public Adapter {
 public:
  explicit Id3v1Adapter(TID3v1& tag) : tag_(tag) {}

  TagKind Kind() const override { return TagKind::Id3v1; }
  bool Exists() const override { return tag_.Exists(); }
  std::span<const Field> Fields() const override { return kFields; }
  // The tag's bytes are text in the code page.
  UnicodeText Text(Field field) const override {
    const Id3v1FieldRow* row = FindId3v1Row(field);
    if (!row) return {};
    switch (row->storage) {
      case Id3v1Storage::Text: return platform::AnsiToUnicode(tag_.Text(field));
      case Id3v1Storage::Track: return NumberText(tag_.Track());
      case Id3v1Storage::Genre: return UnicodeText::FromAscii(tag_.Genre());
    }
    return {};
  }
  WriteOutcome Save(const std::string& fileName) override {
    return OutcomeOfSave(tag_.Save(fileName), FileKind::Mp3, tag_);
  }

 private:
  // A character that the code page lacks is written as '?' (Id3v1Misfits tells which).
  void Set(Field field, const UnicodeText& text) override {
    switch (FindId3v1Row(field)->storage) {
      case Id3v1Storage::Text: tag_.SetText(field, platform::UnicodeToAnsi(text)); break;
      case Id3v1Storage::Genre: tag_.SetGenreID(GenreIdOfName(text.Utf8())); break;
      case Id3v1Storage::Track:
        if (const auto track = TrackNumber<uint8_t>(text)) tag_.SetTrack(*track);
        break;
    }
  }

  static inline const std::array<Field, kId3v1Fields.size()> kFields = FieldsOf<kId3v1Fields.size()>(kId3v1Fields);
  TID3v1& tag_;
};

// The comments of a format class of Vorbis comments (TOggVorbis, TOpus, TFlac), whose
// files are of kind `kind`.
template <typename Format>
class VorbisCommentsAdapter final : public Adapter {
 public:
  VorbisCommentsAdapter(Format& format, FileKind kind) : format_(format), kind_(kind) {}

  TagKind Kind() const override { return TagKind::VorbisComments; }
  bool Exists() const override { return true; }
  std::span<const Field> Fields() const override { return kFields; }
  UnicodeText Text(Field field) const override {
    const VorbisFieldRow* row = FindVorbisRow(field);
    if (!row) return {};
    return row->text ? (format_.*row->text).Text() : NumberText(format_.Track);
  }
  WriteOutcome Save(const std::string& fileName) override {
    return OutcomeOfSave(format_.Save(fileName), kind_, format_);
  }

 private:
  void Set(Field field, const UnicodeText& text) override {
    // The whole text: the writer strips it.
    if (const VorbisFieldRow* row = FindVorbisRow(field); row->text)
      (format_.*row->text).SetText(text);
    else if (const auto track = TrackNumber<uint16_t>(text))
      format_.Track = *track;
  }

  static inline const std::array<Field, kVorbisFields.size()> kFields = FieldsOf<kVorbisFields.size()>(kVorbisFields);
  Format& format_;
  FileKind kind_;
};

class Mp3File final : public EditedFile {
 public:
  Mp3File(const TMPEGaudio& mpeg, EditedTag& id3v2, EditedTag& id3v1) : mpeg_(mpeg), tags_{&id3v2, &id3v1} {}

  FileKind Kind() const override { return FileKind::Mp3; }
  std::span<EditedTag* const> Tags() override { return tags_; }
  std::vector<StreamFact> Facts() const override {
    return {{0, mpeg_.Version()},
            {1, mpeg_.Layer()},
            {2, mpeg_.ChannelMode()},
            {3, int64_t{mpeg_.FileLength()}},
            {4, int64_t{mpeg_.SampleRate()}},
            {5, int64_t{mpeg_.BitRate()}},
            {6, PlayTime{mpeg_.Duration(), PlayTime::Style::Mpeg}}};
  }

 private:
  const TMPEGaudio& mpeg_;
  std::array<EditedTag*, 2> tags_;
};

// The facts of the files of Vorbis comments, by the rows of the box that each fills.
// Ogg Vorbis has no version, and no layer: the layer's row shows the nominal bit rate.
std::vector<StreamFact> FactsOf(const TOggVorbis& ogg) {
  return {{1, int64_t{ogg.BitRateNominal}},
          {2, ogg.ChannelMode()},
          {3, int64_t{ogg.FileSize}},
          {4, int64_t{ogg.SampleRate}},
          {5, int64_t{ogg.BitRate()}},
          {6, PlayTime{ogg.Duration(), PlayTime::Style::Ogg}}};
}

// Ogg Opus: no layer, channels where Ogg Vorbis shows its channel mode, and the sample
// rate that the identification header states for the input, which the play time does
// not depend on (an Opus stream always plays at 48 kHz).
std::vector<StreamFact> FactsOf(const TOpus& opus) {
  return {{2, int64_t{opus.ChannelCount}},
          {3, opus.FileSize},
          {4, int64_t{opus.InputSampleRate}},
          {5, int64_t{opus.BitRate()}},
          {6, PlayTime{opus.Duration(), PlayTime::Style::Ogg}}};
}

// FLAC: the bits per sample in the layer's row, channels where Ogg Vorbis shows its
// channel mode; "unknown" for the play time of a stream whose encoder did not know its
// length (STREAMINFO gives 0 samples).
std::vector<StreamFact> FactsOf(const TFlac& flac) {
  const std::optional<double> duration = flac.Duration();
  return {{1, int64_t{flac.BitsPerSample}},
          {2, int64_t{flac.ChannelCount}},
          {3, flac.FileSize},
          {4, int64_t{flac.SampleRate}},
          {5, int64_t{flac.BitRate()}},
          {6, duration ? FactValue(PlayTime{*duration, PlayTime::Style::Ogg}) : FactValue(std::string("unknown"))}};
}

// A file whose one tag is its Vorbis comments.
template <typename Format>
class CommentsFile final : public EditedFile {
 public:
  CommentsFile(FileKind kind, const Format& format, EditedTag& comments)
      : kind_(kind), format_(format), tags_{&comments} {}

  FileKind Kind() const override { return kind_; }
  std::span<EditedTag* const> Tags() override { return tags_; }
  std::vector<StreamFact> Facts() const override { return FactsOf(format_); }

 private:
  FileKind kind_;
  const Format& format_;
  std::array<EditedTag*, 1> tags_;
};

class NoFile final : public EditedFile {
 public:
  FileKind Kind() const override { return FileKind::None; }
  std::span<EditedTag* const> Tags() override { return {}; }
  std::vector<StreamFact> Facts() const override { return {}; }
};

}  // namespace

struct Formats::Adapters {
  Id3v2Adapter id3v2;
  Id3v1Adapter id3v1;
  VorbisCommentsAdapter<TOggVorbis> ogg;
  VorbisCommentsAdapter<TOpus> opus;
  VorbisCommentsAdapter<TFlac> flac;
};

Formats::Formats(TMPEGaudio& mpeg, TOggVorbis& ogg, TOpus& opus, TFlac& flac)
    : mpeg_(mpeg),
      ogg_(ogg),
      opus_(opus),
      flac_(flac),
      adapters_(new Adapters{Id3v2Adapter(mpeg.ID3v2()), Id3v1Adapter(mpeg.ID3v1()),
                             VorbisCommentsAdapter<TOggVorbis>(ogg, FileKind::Ogg),
                             VorbisCommentsAdapter<TOpus>(opus, FileKind::Opus),
                             VorbisCommentsAdapter<TFlac>(flac, FileKind::Flac)}) {}

Formats::~Formats() = default;

std::unique_ptr<EditedFile> Formats::Load(const std::string& fileName) {
  std::optional<platform::File> file;
  try {
    file.emplace(platform::OpenForReading(fileName));
  } catch (const platform::FileOpenError&) {
    mpeg_.Reset();
    ogg_.Reset();
    opus_.Reset();
    flac_.Reset();
    throw;
  }
  platform::BufferedReader reader(*file);
  // No result of Load is used: Valid says what the file is.
  const FileKind kind = DecideKind([&](FileKind candidate) {
    switch (candidate) {
      case FileKind::Mp3: mpeg_.Load(reader); return mpeg_.Valid();
      case FileKind::Ogg: ogg_.Load(reader); return ogg_.Valid();
      case FileKind::Opus: opus_.Load(reader); return opus_.Valid();
      case FileKind::Flac: flac_.Load(reader); return flac_.Valid();
      case FileKind::None: break;
    }
    return false;
  });
  switch (kind) {
    case FileKind::Mp3: return std::make_unique<Mp3File>(mpeg_, adapters_->id3v2, adapters_->id3v1);
    case FileKind::Ogg: return std::make_unique<CommentsFile<TOggVorbis>>(kind, ogg_, adapters_->ogg);
    case FileKind::Opus: return std::make_unique<CommentsFile<TOpus>>(kind, opus_, adapters_->opus);
    case FileKind::Flac: return std::make_unique<CommentsFile<TFlac>>(kind, flac_, adapters_->flac);
    case FileKind::None: break;
  }
  return std::make_unique<NoFile>();
}

EditedTag& Formats::Id3v2() { return adapters_->id3v2; }
EditedTag& Formats::Id3v1() { return adapters_->id3v1; }

EditedTag& Formats::Comments(FileKind kind) {
  switch (kind) {
    case FileKind::Opus: return adapters_->opus;
    case FileKind::Flac: return adapters_->flac;
    case FileKind::Mp3:
    case FileKind::Ogg:
    case FileKind::None: break;
  }
  return adapters_->ogg;
}

}  // namespace sonivert::editor
