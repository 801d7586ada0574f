// TID3v2 load, and save of the loaded tag as it is or changed, on any file content,
// under each code page. The seeds in tests/data/fuzz/fuzz_id3v2 bring tags of every
// version with frames that a save keeps: pictures and comments with descriptions, a
// version 2.2 tag, a version 2.4 tag with plain frame sizes, an unsynchronised version
// 2.3 tag.

#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "tags/id3v2.h"
#include "tags/id3v2_text.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

// Every field that the change gave a new text, or a new track, reads back as set, whole.
// A field that was emptied may show the text of a frame that stands in for it. Every
// field that the change left and that read a text reads back as it was read; one that
// read empty may show a frame that the save left it: the original artist of a version
// 2.2 tag, which has none, the stand-in for the artist (it becomes the original
// artist's frame), and any field one that the frame it was read from hid, where the
// save cannot keep that frame (it runs past the tag's end). Texts compare as a field written anew reads back: trimmed, as the
// setters trim them (a genre read as " Rock" is saved as "Rock"); a link in its ASCII
// form; the year of a version 2.4 tag, which is written into its date, by the date's
// first four characters.
bool FieldsReadBack(const TID3v2& loaded, const TID3v2& changed, const TID3v2& reloaded) {
  const bool dated = reloaded.VersionID() == 4;
  const auto text = [&](const TID3v2& tag, Field field) {
    const platform::UnicodeText trimmed = tag.Text(field).Trimmed();
    if (field == Field::Link) return id3v2::PercentEncodedLink(trimmed);
    return (dated && field == Field::Year ? trimmed.Prefix(4).Trimmed() : trimmed).Utf8();
  };
  for (Field field : kAllFields) {
    if (field == Field::Track) continue;
    const platform::UnicodeText& set = changed.Text(field);
    if (set == loaded.Text(field).Trimmed()) {
      if (!set.empty() && text(reloaded, field) != text(loaded, field)) return false;
    } else if (!set.empty() && text(reloaded, field) != text(changed, field)) {
      return false;
    }
  }
  return reloaded.Track() == changed.Track();
}

// Text in scripts that no code page holds, longer than the 500 bytes that the code-page
// views read.
platform::UnicodeText LongText() {
  std::string utf8;
  for (int i = 0; i < 200; ++i) utf8 += "東京Ж";
  return platform::UnicodeText::FromUtf8(utf8);
}

// What the editor changes before saving, picked by the input's last byte (its rest
// after division by 7 picks the code page, kCodePages), so that saves
// in place, rebuilds to 4096 bytes and rebuilds to more than 4096 bytes all come up, and
// both kept and rewritten field frames.
void Change(TID3v2& tag, uint8_t choice) {
  switch (choice % 7) {
    case 0:  // saved as loaded: every field keeps its frames
      break;
    case 1:  // a small change
      tag.SetTitle("T");
      tag.SetTrack(7);
      break;
    case 2:  // more than 4096 bytes of frames, each short enough to be read back whole
      for (auto set : {&TID3v2::SetTitle, &TID3v2::SetArtist, &TID3v2::SetOrigArtist, &TID3v2::SetAlbum,
                       &TID3v2::SetYear, &TID3v2::SetGenre, &TID3v2::SetComment, &TID3v2::SetComposer,
                       &TID3v2::SetEncoder, &TID3v2::SetCopyright, &TID3v2::SetLanguage, &TID3v2::SetLink})
        (tag.*set)(std::string(400, 'x'));
      break;
    case 3:  // every field emptied
      for (auto set : {&TID3v2::SetTitle, &TID3v2::SetArtist, &TID3v2::SetOrigArtist, &TID3v2::SetAlbum,
                       &TID3v2::SetYear, &TID3v2::SetGenre, &TID3v2::SetComment, &TID3v2::SetComposer,
                       &TID3v2::SetEncoder, &TID3v2::SetCopyright, &TID3v2::SetLanguage, &TID3v2::SetLink})
        (tag.*set)("");
      tag.SetTrack(0);
      break;
    case 4:  // the year, with its day and time
      tag.SetYear("1999");
      break;
    case 5:  // the comment, and an original artist that a version 2.2 stand-in fills when empty
      tag.SetComment("C");
      tag.SetOrigArtist("");
      break;
    case 6:  // long text in every script
      for (Field field : {Field::Title, Field::Album, Field::Comment, Field::Link}) tag.SetText(field, LongText());
      break;
  }
}

// Loads the file and saves the tag as it is; false when either fails.
bool SaveAsLoaded(const std::string& name) {
  TID3v2 tag;
  return tag.Load(name) && tag.Save(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.mp3", input);
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  platform::SetAnsiCodePage(kCodePages[choice / 7 % std::size(kCodePages)]);

  TID3v2 tag;
  FUZZ_REQUIRE(tag.Load(name) == (size >= 10));
  FUZZ_REQUIRE(tag.Size() >= 0 && static_cast<size_t>(tag.Size()) <= size);

  TID3v2 changed = tag;
  Change(changed, choice);
  const bool saved = changed.Save(name);
  FUZZ_REQUIRE(!Exists(name + "~") && !Exists(name + "~undo"));
  const std::string after = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(after == input);
    return 0;
  }
  // A version 2.4 tag stays 2.4, any other becomes 2.3; the audio after the old tag
  // follows the new tag unchanged.
  TID3v2 reloaded;
  FUZZ_REQUIRE(reloaded.Load(name) && reloaded.Exists());
  FUZZ_REQUIRE(reloaded.VersionID() == (tag.Exists() && tag.VersionID() == 4 ? 4 : 3));
  const size_t oldTag = tag.Exists() ? static_cast<size_t>(tag.Size()) : 0;
  const size_t newTag = static_cast<size_t>(reloaded.Size());
  FUZZ_REQUIRE(newTag >= 10 && after.size() - newTag == size - oldTag);
  FUZZ_REQUIRE(after.compare(newTag, std::string::npos, input, oldTag, std::string::npos) == 0);
  FUZZ_REQUIRE(FieldsReadBack(tag, changed, reloaded));

  // Saved as it is, a saved tag stays as it is: reading and keeping walk the frames
  // alike.
  FUZZ_REQUIRE(SaveAsLoaded(name));
  FUZZ_REQUIRE(ReadAll(name) == after);
  return 0;
}
