#pragma once

// The main window of the editor: the tag grid, the stream-facts box, the file-list
// area, the command buttons, the menu and the status line; the loading and showing of
// one file with the question about its unsaved edits before the window leaves it, the
// file list's handlers, the files brought from outside (the command line, a drop), the
// keyboard's Ctrl+O, Ctrl+S and Ctrl+Q, and the window's growth and its place on the
// screen (sonivert.cpp), the single-file tag commands (tag_commands.cpp), and the group
// operations behind "run group" (group_operations.cpp).

#include <QMainWindow>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/edited_file.h"
#include "editor/file_kind.h"
#include "editor/gather_files.h"
#include "editor/report.h"
#include "editor/tag_fields.h"
#include "platform/failure.h"
#include "ui/dialogs.h"
#include "ui/number_format.h"
#include "ui/playlist_zelvora.h"
#include "ui/toolkit.h"

class QAction;
class QScrollArea;
class QStatusBar;

namespace sonivert {

class TFlac;
class TMPEGaudio;
class TOggVorbis;
class TOpus;

class TSonivert : public QMainWindow {
 public:
  // The client area between the menu bar and the status line, at the window's default
  // size; the window can be made larger, and the client area grows with it.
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
  // Makes `FileName` the current file (none when empty), named in the caption.
  void SetCurrentFile(const std::string& FileName);
  // Asks, before the window leaves the current file for another or closes, what becomes
  // of the fields edited since the file was loaded or saved last: saved, discarded, or
  // the leaving cancelled. True when the window may go on: nothing was edited, the
  // edits were discarded, or every save they needed worked.
  bool LeaveCurrentFile();
  void SetMP3Mode();
  // The Ogg mode, which serves every kind of file of Vorbis comments: Ogg Vorbis, Ogg
  // Opus and FLAC, each with the captions and the stream facts of its format.
  void SetOggMode(editor::FileKind kind);
  void ShowMP3OnlyControls(bool Visible);
  void ShowMPEGInfo();
  void ShowMP3Tags();
  void ShowOggInfo();
  void ShowOggTags();

  // The file list.
  void Button6Click();
  // Files and folders named from outside the editor (full names, or names relative to
  // the current folder): their files go into the list as "add to list" puts them, a
  // folder's MP3, Ogg, Opus and FLAC files at its place; names that are not files and
  // folders that cannot be read are told in one box. When the list was empty before,
  // its first entry is loaded. The command line and a drop from a file manager come
  // here.
  void AddPaths(const std::vector<std::string>& names);
  void Button7Click();
  void pliDblClick();
  void pliKeyPress(QChar Key);
  // A key pressed in the list: Enter loads the selected entry as a double click does,
  // Delete removes it as "d" does. True when the key was taken.
  bool pliKeyDown(int Key);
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

  // How long the status line shows what a save did.
  static constexpr std::chrono::milliseconds kSavedMessageTime{5000};

  // How long a group operation runs before its progress window shows.
  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

  // The analyser of MP3 files with its two tag objects, and the readers of Ogg Vorbis,
  // Ogg Opus and FLAC files; all live from FormCreate to FormClose, and every load goes
  // through them.
  std::unique_ptr<TMPEGaudio> MPEGAnalyser;
  std::unique_ptr<TOggVorbis> OggReader;
  std::unique_ptr<TOpus> OpusReader;
  std::unique_ptr<TFlac> FlacReader;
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

  // The status line: what a save did, for a few seconds, and at its right end the
  // number of list entries.
  QStatusBar* StatusBar1;
  QLabel* filecount;

  // The main menu: two items on the menu bar.
  QMenuBar* MainMenu1;
  QAction* Abour1;
  QAction* Help1;

  // The controls that only MP3 files use, in the order the mode switch sets them.
  std::array<QWidget*, 26> MP3OnlyControls() const;

  // The widget that holds the controls at their places; a scroll area shows it where
  // the window is smaller than its default size.
  QWidget* ClientArea() const { return client_; }

 protected:
  // Asks about unsaved edits first (LeaveCurrentFile); the window stays open on a
  // cancel, a save that failed, and while a group operation runs.
  void closeEvent(QCloseEvent* event) override;
  // Files dropped from a file manager (local file names only) go into the list, also
  // when they are dropped on an edit field, which never takes them as text. Refused
  // while a group operation runs.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Also follows the client area's size.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The first show fits the window into its screen, where its frame is known.
  void showEvent(QShowEvent* event) override;

 private:
  void CreateTagGrid(QWidget* client);
  void CreateStreamFacts(QWidget* client);
  void CreateFileListArea(QWidget* client);
  void CreateCommandButtons(QWidget* client);
  void CreateMenu();
  void CreateShortcuts();
  void CreateStatusLine();
  // At start: the window is moved, and only where that is not enough made smaller, so
  // that it lies within the screen's available area.
  void FitIntoScreen();
  // The file list takes what the client area has grown by, to the right and
  // downwards; "ful name", its label and the group-operations box keep their distance
  // to the bottom edge.
  void FollowClientSize();
  void ShowListedFiles();
  // Takes a drag of files from outside, or refuses it.
  void AcceptFileDrag(QDragMoveEvent* event) const;
  // Adds `gathered` files to the list, and tells what was not added.
  void AppendPaths(const editor::GatheredFiles& gathered);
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
  // Sets `fields` on `tag` and saves it into CurrentFile; a refused save is told in a
  // box, one that worked in the status line. True when it worked.
  bool SaveTag(editor::EditedTag& tag, const editor::FieldTexts& fields);
  // The saves of "save tag v1", "save tag v2" and "saveOGGtag"; true when they worked.
  bool SaveTagV1();
  bool SaveTagV2();
  bool SaveOggTag();
  // Tells in the status line that a tag of that kind was saved into CurrentFile, a file
  // of kind `file`.
  void ShowSaved(editor::TagKind kind, editor::FileKind file);
  // The window's columns, and whether the fields of one show something else than they
  // did when the current file was loaded or saved last: in the MP3 mode the whole left
  // column and the ID3v1 column, in the Ogg mode the comments.
  enum class Column { Left, Id3v1 };
  void RecordShownTexts(Column column);
  bool EditedSinceSaved(Column column) const;
  // Shows the facts of the stream in the value labels of the stream-facts box.
  void ShowStreamFacts(const editor::EditedFile& file);
  // Fills the controls of `rows` from the fields of `tag`.
  template <typename Rows>
  void ShowTag(const Rows& rows, const editor::EditedTag& tag);

  // A row of the left column: a field, its caption label, the control that shows it and
  // its group check box.
  struct FieldRow {
    Field field;
    ui::Label* label;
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
  // What the controls of each column showed after the current file was loaded or
  // saved last, by row; as the screen shows it, whatever its text becomes in a tag.
  std::array<QString, kFieldCount> savedLeft_;
  std::vector<QString> savedId3v1_;

  QWidget* client_;
  QScrollArea* scroller_;

  // The editor's format objects, over MPEGAnalyser and OggReader, from FormCreate to
  // FormClose; and the file loaded last, for its kind.
  std::unique_ptr<editor::Formats> formats_;
  std::unique_ptr<editor::EditedFile> loaded_;
  // The mode the last successful load set, by the kind of the file it loaded (Ogg,
  // Opus and Flac for the Ogg mode); none before the first.
  editor::FileKind mode_ = editor::FileKind::None;

  ui::Dialogs& dialogs_;
  ui::NumericSeparators separators_;
  QWidget* about_ = nullptr;
  QWidget* help_ = nullptr;
  std::chrono::milliseconds progressDelay_;
  // A group operation runs; its progress window may let events through.
  bool groupRunning_ = false;
  // The window was fitted into its screen once shown.
  bool fitted_ = false;
};

}  // namespace sonivert
