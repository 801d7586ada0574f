/*
 * Turns a failure into the Russian phrase shown beside a file, through one switch over its reason.
 * The file kind changes the wording of two reasons, NotRecognised and Unrewritable, which the
 * helpers word; the failure's detail is used for IoError alone. The phrases start in lower case
 * and have no final period, because report.cpp puts them after a file name and a colon.
 */
#include "editor/reason_text.h"

namespace sonivert::editor {
namespace {

std::string KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Mp3: return "MPEG audio";
    case FileKind::Ogg: return "Ogg Vorbis";
    case FileKind::Opus: return "Ogg Opus";
    case FileKind::Flac: return "FLAC";
    case FileKind::None: break;
  }
  // With no kind to name, the phrase lists the formats: "файл не распознан как MP3, Ogg Vorbis,
  // Opus или FLAC".
  return "MP3, Ogg Vorbis, Opus или FLAC";
}

// What a save refuses to rewrite: the comment header of an Ogg stream, the metadata
// blocks of a FLAC file, or a tag.
std::string UnrewritableText(FileKind kind) {
  switch (kind) {
    case FileKind::Ogg:
    case FileKind::Opus: return "заголовок комментариев повреждён и не может быть перезаписан";
    case FileKind::Flac: return "блоки метаданных повреждены или не вмещают комментарии и не могут быть перезаписаны";
    case FileKind::Mp3:
    case FileKind::None: break;
  }
  return "тег повреждён и не может быть перезаписан";
}

}  // namespace

std::string ReasonText(const platform::Failure& failure, FileKind kind) {
  using platform::FailureReason;
  // No default: a reason added to FailureReason makes the compiler name this switch.
  switch (failure.reason) {
    // The empty text makes EntryLine and RefusedSaveText leave the reason out, separator included.
    case FailureReason::None: return {};
    case FailureReason::NotRecognised: return "файл не распознан как " + KindName(kind);
    case FailureReason::Missing: return "файл не найден";
    case FailureReason::ReadOnly: return "файл только для чтения";
    case FailureReason::NotWritable: return "файл защищён от записи или заблокирован";
    case FailureReason::FolderNotWritable: return "в папку файла нельзя записать";
    case FailureReason::TooLarge: return "файл или тег слишком велик";
    case FailureReason::Unrewritable: return UnrewritableText(kind);
    case FailureReason::NameTaken: return "имя уже занято";
    case FailureReason::NoSpace: return "на диске нет места";
    case FailureReason::OutOfMemory: return "недостаточно памяти";
    case FailureReason::SaveInProgress: return "файл сейчас сохраняется другой программой";
    case FailureReason::UnknownJournal: return "рядом с файлом лежит журнал неизвестной версии";
    case FailureReason::RecoveryFailed:
      return "не удалось восстановить файл после прерванного сохранения";
    case FailureReason::IoError:
      // The colon comes with the detail, so an error without one doesn't end in a dangling ": ".
      return failure.detail.empty() ? "ошибка ввода-вывода"
                                    : "ошибка ввода-вывода: " + failure.detail;
  }
  // Reached only by a value that is none of the enumerators; it reads like None.
  return {};
}

}  // namespace sonivert::editor
