#include "editor/edited_file.h"

#include <array>

#include "editor/track_rule.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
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

class VorbisCommentsAdapter final : public Adapter {
 public:
  explicit VorbisCommentsAdapter(TOggVorbis& ogg) : ogg_(ogg) {}

  TagKind Kind() const override { return TagKind::VorbisComments; }
  bool Exists() const override { return true; }
  std::span<const Field> Fields() const override { return kFields; }
  UnicodeText Text(Field field) const override {
    const VorbisFieldRow* row = FindVorbisRow(field);
    if (!row) return {};
    return row->text ? (ogg_.*row->text).Text() : NumberText(ogg_.Track);
  }
  WriteOutcome Save(const std::string& fileName) override {
    return OutcomeOfSave(ogg_.Save(fileName), FileKind::Ogg, ogg_);
  }

 private:
  void Set(Field field, const UnicodeText& text) override {
    // The whole text: the writer strips it.
    if (const VorbisFieldRow* row = FindVorbisRow(field); row->text)
      (ogg_.*row->text).SetText(text);
    else if (const auto track = TrackNumber<uint16_t>(text))
      ogg_.Track = *track;
  }

  static inline const std::array<Field, kVorbisFields.size()> kFields = FieldsOf<kVorbisFields.size()>(kVorbisFields);
  TOggVorbis& ogg_;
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

class OggFile final : public EditedFile {
 public:
  OggFile(const TOggVorbis& ogg, EditedTag& comments) : ogg_(ogg), tags_{&comments} {}

  FileKind Kind() const override { return FileKind::Ogg; }
  std::span<EditedTag* const> Tags() override { return tags_; }
  // Ogg Vorbis has no version, and no layer: the layer's row shows the nominal bit rate.
  std::vector<StreamFact> Facts() const override {
    return {{1, int64_t{ogg_.BitRateNominal}},
            {2, ogg_.ChannelMode()},
            {3, int64_t{ogg_.FileSize}},
            {4, int64_t{ogg_.SampleRate}},
            {5, int64_t{ogg_.BitRate()}},
            {6, PlayTime{ogg_.Duration(), PlayTime::Style::Ogg}}};
  }

 private:
  const TOggVorbis& ogg_;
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
  VorbisCommentsAdapter comments;
};

Formats::Formats(TMPEGaudio& mpeg, TOggVorbis& ogg)
    : mpeg_(mpeg), ogg_(ogg), adapters_(new Adapters{Id3v2Adapter(mpeg.ID3v2()), Id3v1Adapter(mpeg.ID3v1()),
                                                     VorbisCommentsAdapter(ogg)}) {}

Formats::~Formats() = default;

std::unique_ptr<EditedFile> Formats::Load(const std::string& fileName) {
  std::optional<platform::File> file;
  try {
    file.emplace(platform::OpenForReading(fileName));
  } catch (const platform::FileOpenError&) {
    mpeg_.Reset();
    ogg_.Reset();
    throw;
  }
  platform::BufferedReader reader(*file);
  // Neither result of Load is used: Valid says what the file is.
  const FileKind kind = DecideKind(
      [&] {
        mpeg_.Load(reader);
        return mpeg_.Valid();
      },
      [&] {
        ogg_.Load(reader);
        return ogg_.Valid();
      });
  switch (kind) {
    case FileKind::Mp3: return std::make_unique<Mp3File>(mpeg_, adapters_->id3v2, adapters_->id3v1);
    case FileKind::Ogg: return std::make_unique<OggFile>(ogg_, adapters_->comments);
    case FileKind::None: break;
  }
  return std::make_unique<NoFile>();
}

EditedTag& Formats::Id3v2() { return adapters_->id3v2; }
EditedTag& Formats::Id3v1() { return adapters_->id3v1; }
EditedTag& Formats::OggComments() { return adapters_->comments; }

}  // namespace sonivert::editor
