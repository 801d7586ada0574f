#include "editor/reason_text.h"

namespace sonivert::editor {
namespace {

std::string KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Mp3: return "MPEG audio";
    case FileKind::Ogg: return "Ogg Vorbis";
    case FileKind::None: break;
  }
  return "MP3 или Ogg Vorbis";
}

}  // namespace

std::string ReasonText(const platform::Failure& failure, FileKind kind) {
  using platform::FailureReason;
  // No default: a reason added to FailureReason makes the compiler name this switch.
  switch (failure.reason) {
    case FailureReason::None: return {};
    case FailureReason::NotRecognised: return "файл не распознан как " + KindName(kind);
    case FailureReason::Missing: return "файл не найден";
    case FailureReason::ReadOnly: return "файл только для чтения";
    case FailureReason::NotWritable: return "файл защищён от записи или заблокирован";
    case FailureReason::FolderNotWritable: return "в папку файла нельзя записать";
    case FailureReason::TooLarge: return "файл или тег слишком велик";
    case FailureReason::Unrewritable:
      return kind == FileKind::Ogg ? "заголовок комментариев повреждён и не может быть перезаписан"
                                   : "тег повреждён и не может быть перезаписан";
    case FailureReason::NameTaken: return "имя уже занято";
    case FailureReason::NoSpace: return "на диске нет места";
    case FailureReason::OutOfMemory: return "недостаточно памяти";
    case FailureReason::SaveInProgress: return "файл сейчас сохраняется другой программой";
    case FailureReason::UnknownJournal: return "рядом с файлом лежит журнал неизвестной версии";
    case FailureReason::RecoveryFailed:
      return "не удалось восстановить файл после прерванного сохранения";
    case FailureReason::IoError:
      return failure.detail.empty() ? "ошибка ввода-вывода"
                                    : "ошибка ввода-вывода: " + failure.detail;
  }
  return {};
}

}  // namespace sonivert::editor
