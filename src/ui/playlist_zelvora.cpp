/*
 * A list box that keeps a full path for each row: row i shows a text and paths_[i] holds its file.
 * Adding, removing and clearing change both together, since every lookup uses one index for both.
 * Picking a row stores its path in SelectedPath, then calls Onnewitem; keys and double clicks go
 * out through optional callbacks.
 */
#include "ui/playlist_zelvora.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <stdexcept>

#include "platform/file.h"
#include "ui/remembered_folder.h"

namespace sonivert {
namespace {

const QString kFolderKey = QStringLiteral("list/folder");

}  // namespace

TPlaylistZelvora::TPlaylistZelvora(QWidget* parent, const char* name, const QRect& bounds,
                                   int itemHeight, ui::Dialogs& dialogs)
    : ui::ListBox(parent, name, bounds, itemHeight), dialogs_(dialogs) {
  // Ogg, Opus and FLAC files show under "all file" and "audio files".
  addDialog_.Filter = QStringLiteral("mp3 file|*.mp3|all file|*.*|") + ui::kAudioFilesFilter;
  // Counted from 1, so this is "mp3 file"; "audio files" would be 3.
  addDialog_.FilterIndex = 1;
  addDialog_.InitialDir = ui::RememberedFolder(kFolderKey);
  addDialog_.MultiSelect = true;
  addDialog_.Resizable = true;
}

std::vector<std::string> TPlaylistZelvora::ChooseFiles() {
  std::vector<std::string> chosen = dialogs_.OpenFiles(addDialog_);
  // A cancelled dialog gives an empty list, which has no front() and leaves the remembered folder
  // as it was.
  if (!chosen.empty()) ui::RememberFolder(kFolderKey, chosen.front());
  return chosen;
}

void TPlaylistZelvora::Append(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    addItem(ui::FileNameToScreen(platform::ExtractFileName(path)));
    paths_.push_back(path);
  }
}

void TPlaylistZelvora::ClearList() {
  clear();
  paths_.clear();
}

void TPlaylistZelvora::DeleteSelected() {
  int index = 0;
  while (index < count()) {
    if (item(index)->isSelected()) {
      Remove(index);
      index = 0;
    } else {
      ++index;
    }
  }
}

const std::string& TPlaylistZelvora::FilePath(int Index) const {
  CheckIndex(Index);
  return paths_[static_cast<size_t>(Index)];
}

// Changes the path only; the shown text stays until SetLine() is called.
void TPlaylistZelvora::SetFilePath(int Index, const std::string& Path) {
  CheckIndex(Index);
  paths_[static_cast<size_t>(Index)] = Path;
}

QString TPlaylistZelvora::Line(int Index) const {
  CheckIndex(Index);
  return item(Index)->text();
}

void TPlaylistZelvora::SetLine(int Index, const QString& Text) {
  CheckIndex(Index);
  item(Index)->setText(Text);
}

void TPlaylistZelvora::SelectFirst() {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setCurrentRow(0);
  Pick();
}

void TPlaylistZelvora::SelectCurrent() { Pick(); }

void TPlaylistZelvora::keyPressEvent(QKeyEvent* event) {
  // A key that OnKeyDown answers with true stops here: neither OnKeyPress nor the list's own key
  // handling sees it.
  if (OnKeyDown && OnKeyDown(event->key())) {
    event->accept();
    return;
  }
  // Keys without text, such as the arrows, make no call here but still reach the list below.
  if (OnKeyPress)
    for (QChar key : event->text()) OnKeyPress(key);
  ui::ListBox::keyPressEvent(event);
}

void TPlaylistZelvora::mouseDoubleClickEvent(QMouseEvent* event) {
  ui::ListBox::mouseDoubleClickEvent(event);
  if (OnDblClick) OnDblClick();
}

void TPlaylistZelvora::Remove(int index) {
  // takeItem() hands the item to the caller, hence the delete. Its path must go too, or later rows
  // would answer with a neighbour's file.
  delete takeItem(index);
  paths_.erase(paths_.begin() + index);
  // As in a list box of the system, removing the selected entry leaves none
  // selected; Qt would select a neighbour.
  clearSelection();
}

void TPlaylistZelvora::CheckIndex(int index) const {
  if (index < 0 || index >= count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

void TPlaylistZelvora::Pick() {
  // In an empty list FilePath() throws, so SelectedPath keeps its value and Onnewitem is not
  // called.
  SelectedPath = FilePath(ItemIndex());
  if (Onnewitem) Onnewitem(*this);
}

}  // namespace sonivert
