// What the editor tells the user: the text of each failure reason, the closing boxes of
// the group operations with their counts and the files not done, what a group operation
// will do, the boxes of a refused save, of a file not recognised, of one an interrupted
// save left read-only and of names not added to the list, the status line, and the
// question about unsaved edits.

#include <gtest/gtest.h>

#include "editor/reason_text.h"
#include "editor/report.h"

namespace sonivert::test {
namespace {

using editor::FileKind;
using platform::Failure;
using platform::FailureReason;

// The screen's form of a name, made visible in the texts.
std::string Shown(const std::string& path) { return "<" + path + ">"; }

// The file kind changes the wording for NotRecognised and Unrewritable. For Unrewritable, Ogg and
// Opus share the text about the comment header, while FLAC speaks of metadata blocks and MP3 of a
// tag. ReadOnly is asked with two kinds to show that its text stays the same.
TEST(ReasonTextTest, EachReasonReadsAsTheUserIsTold) {
  const struct {
    FailureReason reason;
    FileKind kind;
    const char* text;
  } cases[] = {
      {FailureReason::None, FileKind::Mp3, ""},
      {FailureReason::NotRecognised, FileKind::Mp3, "файл не распознан как MPEG audio"},
      {FailureReason::NotRecognised, FileKind::Ogg, "файл не распознан как Ogg Vorbis"},
      {FailureReason::NotRecognised, FileKind::Opus, "файл не распознан как Ogg Opus"},
      {FailureReason::NotRecognised, FileKind::Flac, "файл не распознан как FLAC"},
      {FailureReason::NotRecognised, FileKind::None, "файл не распознан как MP3, Ogg Vorbis, Opus или FLAC"},
      {FailureReason::Missing, FileKind::None, "файл не найден"},
      {FailureReason::ReadOnly, FileKind::Mp3, "файл только для чтения"},
      {FailureReason::ReadOnly, FileKind::None, "файл только для чтения"},
      {FailureReason::NotWritable, FileKind::Mp3, "файл защищён от записи или заблокирован"},
      {FailureReason::FolderNotWritable, FileKind::Ogg, "в папку файла нельзя записать"},
      {FailureReason::TooLarge, FileKind::Mp3, "файл или тег слишком велик"},
      {FailureReason::Unrewritable, FileKind::Ogg,
       "заголовок комментариев повреждён и не может быть перезаписан"},
      {FailureReason::Unrewritable, FileKind::Opus,
       "заголовок комментариев повреждён и не может быть перезаписан"},
      {FailureReason::Unrewritable, FileKind::Flac,
       "блоки метаданных повреждены или не вмещают комментарии и не могут быть перезаписаны"},
      {FailureReason::Unrewritable, FileKind::Mp3, "тег повреждён и не может быть перезаписан"},
      {FailureReason::NameTaken, FileKind::None, "имя уже занято"},
      {FailureReason::NoSpace, FileKind::Ogg, "на диске нет места"},
      {FailureReason::OutOfMemory, FileKind::Mp3, "недостаточно памяти"},
      {FailureReason::SaveInProgress, FileKind::Mp3, "файл сейчас сохраняется другой программой"},
      {FailureReason::UnknownJournal, FileKind::Ogg, "рядом с файлом лежит журнал неизвестной версии"},
      {FailureReason::RecoveryFailed, FileKind::None,
       "не удалось восстановить файл после прерванного сохранения"},
      {FailureReason::IoError, FileKind::Mp3, "ошибка ввода-вывода"},
  };
  // The detail is empty here, so the IoError row expects the bare reason, with no colon after it.
  // A failed row prints just the number of its reason; where several rows share a reason, the
  // compared texts tell which kind it was.
  for (const auto& c : cases)
    EXPECT_EQ(editor::ReasonText({c.reason, ""}, c.kind), c.text) << static_cast<int>(c.reason);

  // Only an I/O error adds the system's words; the others say it in their own.
  const std::string detail = "Cannot write \"/m/a.mp3\": Input/output error";
  // With a detail, the text that was bare in the table gains ": " and the detail unchanged, quotes
  // and path included.
  EXPECT_EQ(editor::ReasonText({FailureReason::IoError, detail}, FileKind::Ogg),
            "ошибка ввода-вывода: " + detail);
  EXPECT_EQ(editor::ReasonText({FailureReason::Missing, detail}, FileKind::Ogg), "файл не найден");
}

// An outcome for a file that was tried and not written. Its detail is filled on purpose: the tests
// that use it pass reasons other than IoError, so the word "detail" must not turn up in the
// reports they expect.
editor::WriteOutcome NotWritten(FailureReason reason, FileKind kind) {
  return {editor::WriteResult::NotWritten, kind, {reason, "detail"}};
}

TEST(GroupReportTest, TheGroupWriteCountsAndNamesTheFilesNotWritten) {
  editor::WriteTally tally;
  tally.Add("/m/1.mp3", {editor::WriteResult::Written, FileKind::Mp3, {}});
  // A default outcome counts as skipped: it raises the count of files of no known kind and puts no
  // line among the failures.
  tally.Add("/m/notes.txt", {});
  tally.Add("/m/locked.mp3", NotWritten(FailureReason::NotWritable, FileKind::Mp3));
  tally.Add("/m/2.ogg", {editor::WriteResult::Written, FileKind::Ogg, {}});
  tally.Add("/m/bad.ogg", NotWritten(FailureReason::Unrewritable, FileKind::Ogg));
  // The result decides the count, not the kind: this file has kind None, as a skipped one may, yet
  // it is counted and named as not written.
  tally.Add("/m/gone.mp3", NotWritten(FailureReason::Missing, FileKind::None));

  // No Stopped value means that the operation ran to its end, so the box has no line about
  // cancelling. Shown wraps the path in angle brackets, which proves that the report passes names
  // through the converter it is given and leaves the reasons alone.
  const editor::BoxText box = editor::WriteReport(tally, std::nullopt, Shown);
  // The six added files split into 2 written, 1 skipped and 3 not written. The failures follow the
  // counts in the order in which they were added.
  EXPECT_EQ(box.text,
            "операция с тегами окончена\n"
            "записано: 2\n"
            "пропущено (не MP3, Ogg Vorbis, Opus или FLAC): 1\n"
            "не записано: 3\n"
            "</m/locked.mp3>: файл защищён от записи или заблокирован\n"
            "</m/bad.ogg>: заголовок комментариев повреждён и не может быть перезаписан\n"
            "</m/gone.mp3>: файл не найден");
  // The details hold the failure lines without heading or counts, and without a line break at
  // either end. They are filled even when the box already names all the failures.
  EXPECT_EQ(box.details,
            "</m/locked.mp3>: файл защищён от записи или заблокирован\n"
            "</m/bad.ogg>: заголовок комментариев повреждён и не может быть перезаписан\n"
            "</m/gone.mp3>: файл не найден");

  // All written: the counts alone, nothing to unfold.
  editor::WriteTally clean;
  clean.Add("/m/1.mp3", {editor::WriteResult::Written, FileKind::Mp3, {}});
  const editor::BoxText cleanBox = editor::WriteReport(clean, std::nullopt, Shown);
  // Counts of zero are still printed, and the text ends without a line break when no failures
  // follow.
  EXPECT_EQ(cleanBox.text,
            "операция с тегами окончена\nзаписано: 1\nпропущено (не MP3, Ogg Vorbis, Opus или FLAC): 0\n"
            "не записано: 0");
  EXPECT_TRUE(cleanBox.details.empty());
}

TEST(GroupReportTest, TheBoxNamesTenFilesAndTheDetailsNameThemAll) {
  editor::WriteTally tally;
  // Thirteen failures pass the limit of ten by three: files 0 to 9 are named in the box, and 10 to
  // 12 are left to its last line, "… и ещё 3".
  for (int i = 0; i < 13; ++i)
    tally.Add("/m/" + std::to_string(i) + ".mp3",
              NotWritten(FailureReason::NoSpace, FileKind::Mp3));

  const editor::BoxText box = editor::WriteReport(tally, std::nullopt, Shown);
  std::string listed;
  std::string all;
  for (int i = 0; i < 13; ++i) {
    const std::string line = "</m/" + std::to_string(i) + ".mp3>: на диске нет места";
    // The two texts join their lines differently. In the box a line break comes before each name,
    // since the names follow the count line; in the details it stands between names, so the first
    // line has none.
    if (i < 10) listed += "\n" + line;
    all += (i > 0 ? "\n" : "") + line;
  }
  EXPECT_EQ(box.text,
            "операция с тегами окончена\nзаписано: 0\nпропущено (не MP3, Ogg Vorbis, Opus или FLAC): 0\n"
            "не записано: 13" + listed + "\n… и ещё 3");
  EXPECT_EQ(box.details, all);
}

TEST(GroupReportTest, TheRenamingCountsKeptNamesAndRefusedNames) {
  editor::RenameTally tally;
  tally.Add("/m/1.mp3", {editor::RenameResult::Renamed, {}});
  tally.Add("/m/2.mp3", {editor::RenameResult::Kept, {}});
  tally.Add("/m/3.mp3", {editor::RenameResult::Kept, {}});
  // The detail "x" must not appear in the report, because a taken name is explained by its own
  // text.
  tally.Add("/m/4.mp3", {editor::RenameResult::NotRenamed, {FailureReason::NameTaken, "x"}});
  // A refused name carries no failure reason; its explanation comes from the result itself. It
  // counts as not renamed, which makes 3 together with the two NotRenamed files.
  tally.Add("/m/5.mp3", {editor::RenameResult::NameRefused, {}});
  // Without a reason the line is the name alone, with no colon left hanging after it.
  tally.Add("/m/6.mp3", {editor::RenameResult::NotRenamed, {}});

  const editor::BoxText box = editor::RenameReport(tally, std::nullopt, Shown);
  EXPECT_EQ(box.text,
            "переименование закончено\n"
            "переименовано: 1\n"
            "оставлено с прежним именем: 2\n"
            "не переименовано: 3\n"
            "</m/4.mp3>: имя уже занято\n"
            "</m/5.mp3>: имя содержит недопустимые символы\n"
            "</m/6.mp3>");
  EXPECT_EQ(box.details,
            "</m/4.mp3>: имя уже занято\n"
            "</m/5.mp3>: имя содержит недопустимые символы\n"
            "</m/6.mp3>");
}

TEST(GroupReportTest, ACancelledOperationSaysWhereItStopped) {
  editor::WriteTally written;
  written.Add("/m/1.mp3", {editor::WriteResult::Written, FileKind::Mp3, {}});
  // Stopped holds the files processed and then the total, here 1 of 40. Its line goes between the
  // heading and the counts, and the 39 untouched files enter none of the counts.
  EXPECT_EQ(editor::WriteReport(written, editor::Stopped{1, 40}, Shown).text,
            "операция с тегами окончена\n"
            "операция отменена: обработано 1 из 40, остальные не тронуты\n"
            "записано: 1\nпропущено (не MP3, Ogg Vorbis, Opus или FLAC): 0\nне записано: 0");
  // Cancelled before the first file: an empty tally still gives the full box, with zeros.
  EXPECT_EQ(editor::RenameReport({}, editor::Stopped{0, 3}, Shown).text,
            "переименование закончено\n"
            "операция отменена: обработано 0 из 3, остальные не тронуты\n"
            "переименовано: 0\nоставлено с прежним именем: 0\nне переименовано: 0");
}

TEST(SingleFileBoxTest, ARefusedSaveAFileNotRecognisedAndNamesNotAdded) {
  // This text takes no name converter, so the path appears just as the caller passes it.
  EXPECT_EQ(editor::RefusedSaveText("/m/a.mp3", "файл не найден"),
            "Теги не записаны:\n/m/a.mp3\nфайл не найден");
  // An empty reason drops its whole line, including the line break before it.
  EXPECT_EQ(editor::RefusedSaveText("/m/a.mp3", ""), "Теги не записаны:\n/m/a.mp3");
  EXPECT_EQ(editor::NotRecognisedText("/m/notes.txt"),
            "Файл не распознан как MP3, Ogg Vorbis, Opus или FLAC:\n/m/notes.txt");

  // The reasons arrive as finished texts and are shown as they are; the paths go through the
  // converter. The heading belongs to the box text alone, not to the details.
  const editor::BoxText notAdded = editor::NotAddedReport(
      {{"/m/gone", "нет такого файла или папки"}, {"/dev/null", "не файл и не папка"}}, Shown);
  EXPECT_EQ(notAdded.text,
            "Не добавлено в список:\n</m/gone>: нет такого файла или папки\n"
            "</dev/null>: не файл и не папка");
  EXPECT_EQ(notAdded.details,
            "</m/gone>: нет такого файла или папки\n</dev/null>: не файл и не папка");
}

TEST(GroupReportTest, TheConfirmationSaysOverHowManyFilesWithWhichFieldsOrMask) {
  // Field labels are joined with ", " in the given order and copied letter for letter, so the
  // expected text has to spell them exactly as the call does.
  EXPECT_EQ(editor::GroupWriteSummary(3, {"Title", "Orig Atrtist", "Track"}),
            "Файлов: 3; поля: Title, Orig Atrtist, Track");
  // Large counts are written without a separator between the thousands.
  EXPECT_EQ(editor::GroupWriteSummary(20000, {"genre"}), "Файлов: 20000; поля: genre");
  EXPECT_EQ(editor::GroupRenameSummary(1, "TAaY"), "Файлов: 1; маска: TAaY");
}

TEST(SingleFileBoxTest, TheStatusLineAndTheQuestionNameTheFile) {
  // An MP3 file can be saved with either ID3 tag, so here the tag kind picks the wording.
  EXPECT_EQ(editor::SavedText(editor::TagKind::Id3v2, FileKind::Mp3, "a.mp3"), "ID3v2 записан: a.mp3");
  EXPECT_EQ(editor::SavedText(editor::TagKind::Id3v1, FileKind::Mp3, "a.mp3"), "ID3v1 записан: a.mp3");
  // Vorbis comments occur in three kinds of file, so for them the file kind picks the name shown:
  // Ogg, Opus or FLAC.
  EXPECT_EQ(editor::SavedText(editor::TagKind::VorbisComments, FileKind::Ogg, "b.ogg"), "Теги Ogg записаны: b.ogg");
  EXPECT_EQ(editor::SavedText(editor::TagKind::VorbisComments, FileKind::Opus, "c.opus"),
            "Теги Opus записаны: c.opus");
  EXPECT_EQ(editor::SavedText(editor::TagKind::VorbisComments, FileKind::Flac, "d.flac"),
            "Теги FLAC записаны: d.flac");
  // The number stands after the colon, so the wording is the same for 0 and for 20000 files.
  EXPECT_EQ(editor::ListedFilesText(0), "Файлов в списке: 0");
  EXPECT_EQ(editor::ListedFilesText(20000), "Файлов в списке: 20000");
  // The name goes into the middle of the sentence without quotation marks, and its Cyrillic
  // letters stay as they are.
  EXPECT_EQ(editor::UnsavedEditsQuestion("Кукушка.mp3"), "Изменения в Кукушка.mp3 не сохранены. Сохранить?");
  EXPECT_EQ(editor::NotRecoveredReadOnlyText("/m/a.mp3"),
            "Файл не загружен: прерванное сохранение не отменено, потому что файл только для чтения. "
            "Файл остаётся таким, каким его оставило прерванное сохранение:\n/m/a.mp3");
}

}  // namespace
}  // namespace sonivert::test
