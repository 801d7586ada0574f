#pragma once

// The main window of the editor: the tag grid, the stream-facts box, the file-list
// area, the command buttons and the menu; the loading and showing of one file, the
// file list's handlers, the files brought from outside (the command line, a drop) and
// the keyboard's Ctrl+O and Ctrl+S (sonivert.cpp), the single-file tag commands
// (tag_commands.cpp), and the group operations behind "run group"
// (group_operations.cpp).

#include <QMainWindow>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/edited_file.h"
#include "editor/file_kind.h"
#include "editor/report.h"
#include "editor/tag_fields.h"
#include "platform/failure.h"
#include "ui/dialogs.h"
#include "ui/number_format.h"
#include "ui/playlist_zelvora.h"
#include "ui/toolkit.h"

class QAction;

namespace sonivert {

class TMPEGaudio;
class TOggVorbis;

class TSonivert : public QMainWindow {
 public:
  // The client area below the menu bar.
  static constexpr int kClientWidth = 690;
  static constexpr int kClientHeight = 435;

  explicit TSonivert(ui::Dialogs& dialogs);
  ~TSonivert() override;

  // The windows that the menu shows; both stay owned by the caller.
  void SetCompanionWindows(QWidget* about, QWidget* help);

  // Window events.
  void FormCreate();
  void FormClose();
  void Abour1Click();
  void Help1Click();

  // Loading and showing a file.
  void Button1Click();
  void Button5Click();
  void clearinfo();
  void LoadFile(const std::string& FileName);
  void SetMP3Mode();
  void SetOggMode();
  void ShowMP3OnlyControls(bool Visible);
  void ShowMPEGInfo();
  void ShowMP3Tags();
  void ShowOggInfo();
  void ShowOggTags();

  // The file list.
  void Button6Click();
  // Files and folders named from outside the editor (full names, or names relative to
  // the current folder): their files go into the list as "add to list" puts them, a
  // folder's MP3 and Ogg files at its place; names that are not files and folders that
  // cannot be read are told in one box. When the list was empty before, its first
  // entry is loaded. The command line and a drop from a file manager come here.
  void AddPaths(const std::vector<std::string>& names);
  void Button7Click();
  void pliDblClick();
  void pliKeyPress(QChar Key);
  void plinewitem(TPlaylistZelvora& Sender);

  // Single-file tag commands.
  void Button2Click();
  void Button3Click();
  void Button9Click();
  void Button4Click();
  void cgenre1Change();
  // Ctrl+S: the save button that the mode shows, "save tag v2" or "saveOGGtag".
  void SaveShownTags();

  // Group operations.
  void Button8Click();
  void callClick();
  void WriteGroupTags();
  void RenameGroup();

  // How long a group operation runs before its progress window shows.
  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

  // The analyser of MP3 files with its two tag objects, and the Ogg Vorbis reader;
  // both live from FormCreate to FormClose, and every load goes through them.
  std::unique_ptr<TMPEGaudio> MPEGAnalyser;
  std::unique_ptr<TOggVorbis> OggReader;
  // The file that the single-file commands act on; empty when none.
  std::string CurrentFile;

  // Column headings.
  ui::Label* Label19;
  ui::Label* Label20;

  // The tag grid: row labels, left column (ID3v2 or Vorbis comments), group check
  // boxes, right column (ID3v1).
  ui::Label* Label8;
  ui::Edit* etitle;
  QCheckBox* ctitle;
  ui::Edit* etitle1;
  ui::Label* Label9;
  ui::Edit* eartist;
  QCheckBox* cartist;
  ui::Edit* eartist1;
  ui::Label* Label10;
  ui::Edit* ealbum;
  QCheckBox* calbum;
  ui::Edit* ealbum1;
  ui::Label* Label11;
  ui::Edit* eyear;
  QCheckBox* cyear;
  ui::Edit* eyear1;
  ui::Label* Label12;
  ui::Memo* ecomment;
  QCheckBox* ccomment;
  ui::Edit* ecomment1;
  ui::ComboBox* cgenre1;
  ui::Label* Label26;
  ui::Edit* track1;
  ui::Label* Label27;
  ui::Edit* eorart;
  QCheckBox* corart;
  ui::Label* Label13;
  ui::Edit* cgenre;
  QCheckBox* chgenre;
  ui::Label* Label14;
  ui::Edit* ecomposer;
  QCheckBox* ccomposer;
  ui::Label* Label15;
  ui::Edit* eencoder;
  QCheckBox* cencoder;
  ui::Label* Label16;
  ui::Edit* ecopyright;
  QCheckBox* ccopyr;
  ui::Label* Label17;
  ui::Edit* elink;
  QCheckBox* clink;
  ui::Label* Label18;
  ui::Edit* elanguage;
  QCheckBox* clang;
  ui::Label* Label25;
  ui::Edit* track2;
  QCheckBox* ctrack2;
  ui::Label* Label23;
  QCheckBox* call;

  // The stream-facts box.
  QGroupBox* GroupBox1;
  ui::Label* Label1;
  ui::Label* version;
  ui::Label* Label3;
  ui::Label* layer;
  ui::Label* Label6;
  ui::Label* channelmode;
  ui::Label* Label2;
  ui::Label* filelength;
  ui::Label* Label5;
  ui::Label* samplerate;
  ui::Label* Label4;
  ui::Label* bitrate;
  ui::Label* Label7;
  ui::Label* duration0;

  // The file-list area.
  QGroupBox* GroupBox3;
  ui::Label* Label24;
  ui::Edit* mas;
  ui::Label* Label22;
  TPlaylistZelvora* pli;
  ui::Label* Label21;
  ui::Edit* fulname;
  QGroupBox* GroupBox2;
  QRadioButton* rtags;
  QRadioButton* rfname;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;

  // Command buttons; Button9 lies beneath Button4 and Button3.
  QPushButton* Button1;
  QPushButton* Button5;
  QPushButton* Button9;
  QPushButton* Button4;
  QPushButton* Button3;
  QPushButton* Button2;

  // The open-file dialog of "load".
  ui::OpenDialogOptions op;

  // The main menu: two items on the menu bar.
  QMenuBar* MainMenu1;
  QAction* Abour1;
  QAction* Help1;

  // The controls that only MP3 files use, in the order the mode switch sets them.
  std::array<QWidget*, 26> MP3OnlyControls() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Files dropped from a file manager (local file names only) go into the list, also
  // when they are dropped on an edit field, which never takes them as text. Refused
  // while a group operation runs.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateTagGrid(QWidget* client);
  void CreateStreamFacts(QWidget* client);
  void CreateFileListArea(QWidget* client);
  void CreateCommandButtons(QWidget* client);
  void CreateMenu();
  void CreateShortcuts();
  // Takes a drag of files from outside, or refuses it.
  void AcceptFileDrag(QDragMoveEvent* event) const;
  // Adds the files that `names` stand for to the list, and tells what was not added.
  void AppendPaths(const std::vector<std::string>& names);
  // Shows a closing report, its list of files under "Show Details...".
  void ShowReport(const editor::BoxText& box);
  // Tells the user that a save into `fileName` gave false, and why.
  void ReportRefusedSave(const std::string& fileName, const platform::Failure& failure,
                         editor::FileKind kind);
  // The window follows a file of the list that was renamed from `from` to `to`.
  void FollowRename(const std::string& from, const std::string& to);
  // The tag text of every field of the left column, of the ticked ones, and of the
  // ID3v1 column.
  editor::FieldTexts FieldTextsOnScreen() const;
  editor::FieldTexts TickedFieldTexts() const;
  editor::FieldTexts Id3v1TextsOnScreen() const;
  // Sets `fields` on `tag` and saves it into CurrentFile; a refused save is told. True
  // when the save worked.
  bool SaveTag(editor::EditedTag& tag, const editor::FieldTexts& fields);
  // Shows the facts of the stream in the value labels of the stream-facts box.
  void ShowStreamFacts(const editor::EditedFile& file);
  // Fills the controls of `rows` from the fields of `tag`.
  template <typename Rows>
  void ShowTag(const Rows& rows, const editor::EditedTag& tag);

  // A row of the left column: a field, the control that shows it and its group check
  // box.
  struct FieldRow {
    Field field;
    ui::TagTextControl* control;
    QCheckBox* box;
  };
  std::array<FieldRow, kFieldCount> fieldRows_;
  // A row of the ID3v1 column: a field and the control that shows it.
  struct Id3v1Row {
    Field field;
    ui::TagTextControl* control;
  };
  std::vector<Id3v1Row> id3v1Rows_;

  // The editor's format objects, over MPEGAnalyser and OggReader, from FormCreate to
  // FormClose; and the file loaded last, for its kind.
  std::unique_ptr<editor::Formats> formats_;
  std::unique_ptr<editor::EditedFile> loaded_;
  // The mode the last successful load set; none before the first.
  editor::FileKind mode_ = editor::FileKind::None;

  ui::Dialogs& dialogs_;
  ui::NumericSeparators separators_;
  QWidget* about_ = nullptr;
  QWidget* help_ = nullptr;
  std::chrono::milliseconds progressDelay_;
  // A group operation runs; its progress window may let events through.
  bool groupRunning_ = false;
};

}  // namespace sonivert
