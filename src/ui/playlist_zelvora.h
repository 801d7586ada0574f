#pragma once

// The file list of the group operations: a list box whose entries show file names and
// carry the files' full paths, with its own dialog for adding files.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/toolkit.h"

class QKeyEvent;
class QMouseEvent;

namespace sonivert {

class TPlaylistZelvora : public ui::ListBox {
 public:
  // A notification whose only argument is the list that raises it.
  using TNotifyEvent = std::function<void(TPlaylistZelvora& Sender)>;

  TPlaylistZelvora(QWidget* parent, const char* name, const QRect& bounds, int itemHeight,
                   ui::Dialogs& dialogs);

  // Shows the add-files dialog and returns the chosen files in the dialog's order, or
  // nothing when the user cancels; the dialog's folder is remembered for the next run.
  std::vector<std::string> ChooseFiles();
  // Appends an entry for each file, in order: the file's name without its folder, and
  // its full path.
  void Append(const std::vector<std::string>& paths);
  // Removes every entry.
  void ClearList();
  // Removes the selected entry, if there is one.
  void DeleteSelected();

  // The full path of an entry (the platform's bytes). An index outside the list
  // raises the list's index error.
  const std::string& FilePath(int Index) const;
  void SetFilePath(int Index, const std::string& Path);
  // Every entry's full path, in list order.
  const std::vector<std::string>& Paths() const { return paths_; }

  // The visible line of an entry.
  QString Line(int Index) const;
  void SetLine(int Index, const QString& Text);

  // Selects entry 0 and picks it.
  void SelectFirst();
  // Picks the selected entry.
  void SelectCurrent();

  // The full path of the entry picked last; removing entries leaves it alone.
  std::string SelectedPath;
  // Raised when an entry has been picked, after SelectedPath is set.
  TNotifyEvent Onnewitem;
  // Raised for each key pressed while the list has the input focus, before the
  // characters it types; a handler that returns true has taken the key, which the list
  // then neither types nor handles itself.
  std::function<bool(int Key)> OnKeyDown;
  // Raised for each character typed while the list has the input focus, before the
  // list handles the character itself.
  std::function<void(QChar Key)> OnKeyPress;
  // Raised for a double click anywhere in the list.
  std::function<void()> OnDblClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Remove(int index);
  void CheckIndex(int index) const;
  void Pick();

  ui::Dialogs& dialogs_;
  // The settings of the add-files dialog; it remembers the last file and filter.
  ui::OpenDialogOptions addDialog_;
  // Parallel to the visible lines.
  std::vector<std::string> paths_;
};

}  // namespace sonivert
