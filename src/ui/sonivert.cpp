/*
 * Builds the editor's main window and carries the user's actions from its widgets to the tag
 * readers and back to the screen. The constructor lays out the widgets, binds their handlers
 * through the guard and makes the two readers last. The load dialog and a pick in the file list
 * both end in LoadFile, which has the file read, switches the window to mp3 or Ogg mode and fills
 * the fields. fieldRows_ ties each tag field to its control and tick box, and the reading,
 * clearing and filling loops run over it. Fields must be cleared before a load, because filling
 * skips tags that the file lacks.
 */
#include "ui/sonivert.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "editor/gather_files.h"
#include "editor/reason_text.h"
#include "editor/report.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "tags/genres.h"
#include "ui/guard.h"
#include "ui/progress_window.h"
#include "ui/remembered_folder.h"

namespace sonivert {
namespace {

// Cream marks the fields that mp3 and ogg files share, aqua those of mp3 alone; these tooltips say
// the same in words.
const QString kCreamHint = QStringLiteral("mp3 и ogg ");
const QString kAquaHint = QStringLiteral("только mp3 формат");
const QString kGroupHint = QStringLiteral("обрабатывать при груповых операциях");
// Differs from the key of the file list's dialog, so each of the two dialogs starts in its own
// last folder.
const QString kLoadFolderKey = QStringLiteral("load/folder");

constexpr int kCheckBoxSize = 17;
constexpr int kLeftFieldWidth = 241;
constexpr int kRightFieldWidth = 121;
constexpr int kFieldHeight = 21;
constexpr int kTrackWidth = 33;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kItemHeight = 13;

// A left field spans 64 to 305, which leaves 7 pixels before the tick boxes at 312; these end at
// 329, short of the right column at 352.
QRect LeftField(int top) { return QRect(64, top, kLeftFieldWidth, kFieldHeight); }
QRect RightField(int top) { return QRect(352, top, kRightFieldWidth, kFieldHeight); }
QRect CheckBoxAt(int left, int top) { return QRect(left, top, kCheckBoxSize, kCheckBoxSize); }
QRect ButtonAt(int left, int top) { return QRect(left, top, kButtonWidth, kButtonHeight); }

// Returns the field with its own type, so a newly made Edit or Memo can be coloured and assigned
// in one expression.
template <typename Field>
Field* Colored(Field* field, QRgb color, const QString& hint) {
  ui::SetFieldColor(field, color);
  field->setToolTip(hint);
  return field;
}

QCheckBox* GroupCheckBox(QWidget* client, const char* name, int top) {
  QCheckBox* box = ui::MakeCheckBox(client, name, CheckBoxAt(312, top));
  box->setToolTip(kGroupHint);
  return box;
}

// The local files that a drag from outside carries, as file-name bytes.
std::vector<std::string> DraggedFiles(const QMimeData* data) {
  // Stays empty for null data and for a drag of web links or plain text. In a mixed drag the local
  // files are kept and the rest is dropped.
  std::vector<std::string> files;
  if (!data) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(ui::FileNameFromScreen(url.toLocalFile()));
  return files;
}

// DragLeave is left out on purpose: its event class does not derive from QDropEvent, and
// eventFilter casts whatever passes this test to that type.
bool IsDragEvent(const QEvent& event) {
  return event.type() == QEvent::DragEnter || event.type() == QEvent::DragMove ||
         event.type() == QEvent::Drop;
}

// Shows a window without making it modal, in front of the others.
void ShowInFront(QWidget* window) {
  // With a null window the menu item simply does nothing.
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

// The order of the Create calls matters: CreateCommandButtons connects to cgenre1, which
// CreateTagGrid makes, and the final resize needs the menu bar from CreateMenu.
TSonivert::TSonivert(ui::Dialogs& dialogs)
    : dialogs_(dialogs),
      separators_(ui::UserNumericSeparators()),
      progressDelay_(ui::ProgressWindow::kDefaultDelay) {
  setWindowTitle(QStringLiteral("Sonivert"));
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFont(ui::EditorFont());
  setCentralWidget(client);

  Label19 = new ui::Label(client, "Label19", 80, 8, QStringLiteral("Теги mp3v2 - ogg"));
  Label20 = new ui::Label(client, "Label20", 392, 8, QStringLiteral("Теги mp3v1"));
  CreateTagGrid(client);
  CreateStreamFacts(client);
  CreateFileListArea(client);
  CreateCommandButtons(client);
  CreateMenu();

  op.Filter = QStringLiteral("mp3, ogg|*.mp3;*.ogg|all|*.*");
  op.FilterIndex = 1;
  op.InitialDir = ui::RememberedFolder(kLoadFolderKey);
  op.MultiSelect = false;
  CreateShortcuts();

  // This comes after the Create calls because findChildren returns only widgets that exist by now.
  // It searches at every depth, so fields inside the group boxes are found too.
  setAcceptDrops(true);
  // The fields that would take dropped files as text hand them to the window.
  for (QWidget* child : findChildren<QWidget*>())
    if (child->acceptDrops()) child->installEventFilter(this);

  // The menu bar takes its height from the window, so that height is added to keep the full client
  // area for the widgets.
  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
  move(18, 94);
  FormCreate();
}

TSonivert::~TSonivert() = default;

// A row has the ID3v2 or Ogg field on the left and its tick box for group operations; some rows
// also have the ID3v1 field on the right. Only the left fields enter fieldRows_.
void TSonivert::CreateTagGrid(QWidget* client) {
  using ui::Edit;
  using ui::Label;

  Label8 = new Label(client, "Label8", 32, 40, QStringLiteral("Title"));
  etitle = Colored(new Edit(client, "etitle", LeftField(32)), ui::kCream, kCreamHint);
  ctitle = GroupCheckBox(client, "ctitle", 40);
  etitle1 = new Edit(client, "etitle1", RightField(32));

  Label9 = new Label(client, "Label9", 29, 64, QStringLiteral("Artist"));
  eartist = Colored(new Edit(client, "eartist", LeftField(56)), ui::kCream, kCreamHint);
  cartist = GroupCheckBox(client, "cartist", 64);
  eartist1 = new Edit(client, "eartist1", RightField(56));

  Label10 = new Label(client, "Label10", 23, 88, QStringLiteral("Album"));
  ealbum = Colored(new Edit(client, "ealbum", LeftField(80)), ui::kCream, kCreamHint);
  calbum = GroupCheckBox(client, "calbum", 88);
  ealbum1 = new Edit(client, "ealbum1", RightField(80));

  Label11 = new Label(client, "Label11", 24, 112, QStringLiteral("FYear"));
  eyear = Colored(new Edit(client, "eyear", LeftField(104)), ui::kCream, kCreamHint);
  cyear = GroupCheckBox(client, "cyear", 112);
  eyear1 = new Edit(client, "eyear1", RightField(104));

  Label12 = new Label(client, "Label12", 8, 136, QStringLiteral("Comment"));
  // The memo runs from 128 to 193, beside three right-hand controls at 128, 152 and 176, and ends
  // 7 pixels above the next row at 200.
  ecomment = Colored(new ui::Memo(client, "ecomment", QRect(64, 128, kLeftFieldWidth, 65)),
                     ui::kCream, kCreamHint);
  ccomment = GroupCheckBox(client, "ccomment", 160);
  ecomment1 = new Edit(client, "ecomment1", RightField(128));

  cgenre1 = new ui::ComboBox(client, "cgenre1", RightField(152), kItemHeight);

  Label26 = new Label(client, "Label26", 320, 184, QStringLiteral("Track"));
  track1 = new Edit(client, "track1", QRect(352, 176, kTrackWidth, kFieldHeight));

  Label27 = new Label(client, "Label27", 8, 208, QStringLiteral("Orig Atrtist"));
  eorart = Colored(new Edit(client, "eorart", LeftField(200)), ui::kAqua, kAquaHint);
  corart = GroupCheckBox(client, "corart", 200);

  Label13 = new Label(client, "Label13", 25, 232, QStringLiteral("genre"));
  cgenre = Colored(new Edit(client, "cgenre", LeftField(224)), ui::kCream, kCreamHint);
  chgenre = GroupCheckBox(client, "chgenre", 224);

  Label14 = new Label(client, "Label14", 5, 256, QStringLiteral("Composer"));
  ecomposer = Colored(new Edit(client, "ecomposer", LeftField(248)), ui::kAqua, kAquaHint);
  ccomposer = GroupCheckBox(client, "ccomposer", 248);

  Label15 = new Label(client, "Label15", 12, 280, QStringLiteral("Encoder"));
  eencoder = Colored(new Edit(client, "eencoder", LeftField(272)), ui::kAqua, kAquaHint);
  cencoder = GroupCheckBox(client, "cencoder", 272);

  Label16 = new Label(client, "Label16", 8, 304, QStringLiteral("Copyright"));
  ecopyright = Colored(new Edit(client, "ecopyright", LeftField(296)), ui::kAqua, kAquaHint);
  ccopyr = GroupCheckBox(client, "ccopyr", 296);

  Label17 = new Label(client, "Label17", 32, 328, QStringLiteral("Link"));
  elink = Colored(new Edit(client, "elink", LeftField(320)), ui::kAqua, kAquaHint);
  clink = GroupCheckBox(client, "clink", 320);

  Label18 = new Label(client, "Label18", 4, 352, QStringLiteral("Language"));
  elanguage = Colored(new Edit(client, "elanguage", LeftField(344)), ui::kAqua, kAquaHint);
  clang = GroupCheckBox(client, "clang", 344);

  Label25 = new Label(client, "Label25", 24, 376, QStringLiteral("Track"));
  track2 = Colored(new Edit(client, "track2", QRect(64, 368, kTrackWidth, kFieldHeight)),
                   ui::kCream, kCreamHint);
  // The track field is narrow and ends at 97, so its tick box sits next to it at 104. The box in
  // the usual column of this row is `call`, which concerns all rows.
  ctrack2 = ui::MakeCheckBox(client, "ctrack2", CheckBoxAt(104, 368));
  ctrack2->setToolTip(QStringLiteral("mp3 и ogg"));

  Label23 = new Label(client, "Label23", 232, 376, QStringLiteral("выделить все"));
  call = ui::MakeCheckBox(client, "call", CheckBoxAt(312, 368));
  call->setToolTip(QStringLiteral("выделить все - для груповых операций"));
  ui::OnClick(call, dialogs_, [this] { callClick(); });

  using editor::Field;
  // The one table that links fields to controls. A field without a row here would be neither
  // collected, cleared nor filled by the loops below.
  fieldRows_ = {{
      {Field::OrigArtist, eorart, corart},
      {Field::Title, etitle, ctitle},
      {Field::Artist, eartist, cartist},
      {Field::Album, ealbum, calbum},
      {Field::Year, eyear, cyear},
      {Field::Comment, ecomment, ccomment},
      {Field::Genre, cgenre, chgenre},
      {Field::Composer, ecomposer, ccomposer},
      {Field::Encoder, eencoder, cencoder},
      {Field::Copyright, ecopyright, ccopyr},
      {Field::Link, elink, clink},
      {Field::Language, elanguage, clang},
      {Field::Track, track2, ctrack2},
  }};
}

// Takes the rows whether ticked or not, and hidden ones as well, since visibility is not looked
// at.
editor::FieldTexts TSonivert::FieldTextsOnScreen() const {
  editor::FieldTexts texts;
  for (const FieldRow& row : fieldRows_) texts[row.field] = row.control->TagText();
  return texts;
}

// An unticked row is never assigned, whereas a ticked row with an empty control is. That keeps
// "leave this field alone" apart from "this field is empty".
editor::FieldTexts TSonivert::TickedFieldTexts() const {
  editor::FieldTexts texts;
  for (const FieldRow& row : fieldRows_)
    if (row.box->isChecked()) texts[row.field] = row.control->TagText();
  return texts;
}

void TSonivert::CreateStreamFacts(QWidget* client) {
  using ui::Label;
  GroupBox1 = ui::MakeGroupBox(client, "GroupBox1", QRect(480, 24, 177, 153),
                               QStringLiteral("MPEG info"));
  // The zeros stand until the first file is recognised; clearinfo does not bring them back.
  const QString zero = QStringLiteral("0");
  Label1 = new Label(GroupBox1, "Label1", 47, 19, QStringLiteral("Version"));
  version = new Label(GroupBox1, "version", 95, 19, zero);
  Label3 = new Label(GroupBox1, "Label3", 55, 36, QStringLiteral("Layer"));
  layer = new Label(GroupBox1, "layer", 95, 35, zero);
  Label6 = new Label(GroupBox1, "Label6", 15, 52, QStringLiteral("ChannelMode"));
  channelmode = new Label(GroupBox1, "channelmode", 95, 51, zero);
  Label2 = new Label(GroupBox1, "Label2", 32, 68, QStringLiteral("FileLength"));
  filelength = new Label(GroupBox1, "filelength", 95, 67, zero);
  Label5 = new Label(GroupBox1, "Label5", 23, 84, QStringLiteral("SampleRate"));
  samplerate = new Label(GroupBox1, "samplerate", 95, 83, zero);
  Label4 = new Label(GroupBox1, "Label4", 46, 100, QStringLiteral("BitRate"));
  bitrate = new Label(GroupBox1, "bitrate", 95, 99, zero);
  Label7 = new Label(GroupBox1, "Label7", 41, 116, QStringLiteral("Duration"));
  duration0 = new Label(GroupBox1, "duration0", 95, 116, zero);

  // The caption is drawn underlined; the labels inside keep the plain font.
  for (Label* label : {Label1, version, Label3, layer, Label6, channelmode, Label2, filelength,
                       Label5, samplerate, Label4, bitrate, Label7, duration0}) {
    label->setFont(ui::EditorFont());
    label->SetCaption(label->text());
  }
  QFont underlined = ui::EditorFont();
  underlined.setUnderline(true);
  GroupBox1->setFont(underlined);
}

void TSonivert::CreateFileListArea(QWidget* client) {
  GroupBox3 = ui::MakeGroupBox(client, "GroupBox3", QRect(392, 176, 265, 41),
                               QStringLiteral("маска для имени файла"));
  Label24 = new ui::Label(GroupBox3, "Label24", 9, 20,
                          QStringLiteral("Title-T, Artist-A, album- a, Year-Y "));
  mas = new ui::Edit(GroupBox3, "mas", QRect(168, 12, 89, kFieldHeight));
  // The letters are those listed in Label24, where case matters: A is the artist and a the album.
  // TA therefore means title, then artist.
  mas->setText(QStringLiteral("TA"));

  Label22 = new ui::Label(client, "Label22", 352, 216,
                          QStringLiteral("Список файлов для груповых операций"));
  pli = new TPlaylistZelvora(client, "pli", QRect(352, 232, 305, 97), kItemHeight, dialogs_);
  pli->setToolTip(QStringLiteral("двойной щелчек выводит информацию о тегах"));
  Label21 = new ui::Label(client, "Label21", 328, 344, QStringLiteral("ful name"));
  fulname = new ui::Edit(client, "fulname", QRect(376, 336, 313, kFieldHeight));

  GroupBox2 = ui::MakeGroupBox(client, "GroupBox2", QRect(392, 360, 249, 73),
                               QStringLiteral("Групповые операции"));
  rtags = ui::MakeRadioButton(GroupBox2, "rtags", QRect(8, 16, 113, 17),
                              QStringLiteral("Работа с тегами"));
  rfname = ui::MakeRadioButton(GroupBox2, "rfname", QRect(120, 16, 113, 17),
                               QStringLiteral("Переименование"));
  // Qt lets only one radio button of the same parent be checked, so checking one here means that a
  // choice exists from the start.
  rtags->setChecked(true);
  Button6 = ui::MakeButton(GroupBox2, "Button6", ButtonAt(6, 40), QStringLiteral("add to list"));
  Button7 = ui::MakeButton(GroupBox2, "Button7", ButtonAt(86, 40), QStringLiteral("clear list"));
  Button8 = ui::MakeButton(GroupBox2, "Button8", ButtonAt(166, 40), QStringLiteral("run group"));

  // Not guarded itself: the call happens inside Pick, and an error from the load passes through
  // SelectFirst or SelectCurrent to the guard around the event that caused the pick.
  pli->Onnewitem = [this](TPlaylistZelvora& sender) { plinewitem(sender); };
  // The list calls these two from its own event handlers rather than through a signal, so OnClick
  // cannot wrap them and the guard is written out.
  pli->OnDblClick = [this] { ui::RunGuarded(dialogs_, [this] { pliDblClick(); }); };
  pli->OnKeyPress = [this](QChar key) {
    ui::RunGuarded(dialogs_, [this, key] { pliKeyPress(key); });
  };
  ui::OnClick(Button6, dialogs_, [this] { Button6Click(); });
  ui::OnClick(Button7, dialogs_, [this] { Button7Click(); });
  ui::OnClick(Button8, dialogs_, [this] { Button8Click(); });
}

void TSonivert::CreateCommandButtons(QWidget* client) {
  Button1 = ui::MakeButton(client, "Button1", ButtonAt(0, 400), QStringLiteral("load"));
  Button5 = ui::MakeButton(client, "Button5", ButtonAt(80, 400), QStringLiteral("clearinfo"));
  // Made before Button4 and Button3, so that they lie above it.
  Button9 = ui::MakeButton(client, "Button9", ButtonAt(160, 400), QStringLiteral("saveOGGtag"));
  // Button9 covers pixels 160 to 234. Button4 (157 to 231) and Button3 (from 234) hide all of it
  // but two columns in mp3 mode; SetOggMode hides both and so uncovers it.
  Button4 = ui::MakeButton(client, "Button4", ButtonAt(157, 400), QStringLiteral("copy v1 to v2"));
  Button3 = ui::MakeButton(client, "Button3", ButtonAt(234, 400), QStringLiteral("save tag v2"));
  Button2 = ui::MakeButton(client, "Button2", ButtonAt(312, 400), QStringLiteral("save tag v1"));

  ui::OnClick(Button1, dialogs_, [this] { Button1Click(); });
  ui::OnClick(Button5, dialogs_, [this] { Button5Click(); });
  ui::OnClick(Button2, dialogs_, [this] { Button2Click(); });
  ui::OnClick(Button3, dialogs_, [this] { Button3Click(); });
  ui::OnClick(Button9, dialogs_, [this] { Button9Click(); });
  ui::OnClick(Button4, dialogs_, [this] { Button4Click(); });
  // The user types into cgenre1 or picks one of its entries.
  auto genreChanged = [this] { ui::RunGuarded(dialogs_, [this] { cgenre1Change(); }); };
  // textEdited and activated are raised by the user's actions only, so text or entries set by the
  // program during a load do not run cgenre1Change.
  QObject::connect(cgenre1->lineEdit(), &QLineEdit::textEdited, cgenre1, genreChanged);
  QObject::connect(cgenre1, &QComboBox::activated, cgenre1, genreChanged);
}

void TSonivert::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  Abour1 = MainMenu1->addAction(QStringLiteral("About"));
  Abour1->setObjectName(QStringLiteral("Abour1"));
  Help1 = MainMenu1->addAction(QStringLiteral("Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  ui::OnTriggered(Abour1, dialogs_, [this] { Abour1Click(); });
  ui::OnTriggered(Help1, dialogs_, [this] { Help1Click(); });
}

// These actions appear in no menu; adding them to the window is what makes their key combinations
// work. Ctrl+O shares its handler with the load button.
void TSonivert::CreateShortcuts() {
  auto* open = new QAction(this);
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  addAction(open);
  ui::OnTriggered(open, dialogs_, [this] { Button1Click(); });
  auto* save = new QAction(this);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  addAction(save);
  ui::OnTriggered(save, dialogs_, [this] { SaveShownTags(); });
}

void TSonivert::SetCompanionWindows(QWidget* about, QWidget* help) {
  about_ = about;
  help_ = help;
}

// LoadFile and the Show methods dereference both readers without a test, so this has to run before
// the first load. The same two objects then serve each load.
void TSonivert::FormCreate() {
  MPEGAnalyser = std::make_unique<TMPEGaudio>();
  OggReader = std::make_unique<TOggVorbis>();
}

void TSonivert::FormClose() {
  MPEGAnalyser.reset();
  OggReader.reset();
}

void TSonivert::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TSonivert::Abour1Click() { ShowInFront(about_); }

void TSonivert::Help1Click() { ShowInFront(help_); }

void TSonivert::Button1Click() {
  const std::vector<std::string> chosen = dialogs_.OpenFiles(op);
  // A cancelled dialog changes nothing: the fields still belong to CurrentFile.
  if (chosen.empty()) return;
  ui::RememberFolder(kLoadFolderKey, chosen.front());
  // Without clearing, a file that lacks a tag would leave the previous file's text in that tag's
  // fields.
  clearinfo();
  cgenre1->clear();
  LoadFile(chosen.front());
}

void TSonivert::Button5Click() { clearinfo(); }

// Empties the fields of both tag columns only: the stream facts, the mode and CurrentFile stay as
// they are.
void TSonivert::clearinfo() {
  for (const FieldRow& row : fieldRows_) row.control->ClearTagText();
  // The track field reads 0, the number of no track.
  track2->setText(QStringLiteral("0"));
  for (ui::Edit* field : {etitle1, eartist1, ealbum1, eyear1, ecomment1, track1}) field->ClearTagText();
  cgenre1->ClearAll();
}

// CurrentFile is emptied first, so a load that throws or finds no known format leaves no file as
// current. FileName is a reference and must not be CurrentFile itself, or it would be empty before
// it is read.
void TSonivert::LoadFile(const std::string& FileName) {
  CurrentFile.clear();
  // A file that cannot be opened raises the file-open error here; the guard shows it.
  switch (editor::LoadFile(FileName, *MPEGAnalyser, *OggReader)) {
    case editor::FileKind::Mp3:
      SetMP3Mode();
      ShowMPEGInfo();
      ShowMP3Tags();
      break;
    case editor::FileKind::Ogg:
      SetOggMode();
      ShowOggInfo();
      ShowOggTags();
      break;
    case editor::FileKind::None:
      // The mode and the stream facts of the file shown before stay on screen.
      dialogs_.Information(
          QString::fromStdString(editor::NotRecognisedText(ui::FileNameAsShown(FileName))));
      return;
  }
  // Reached only when the file was recognised and its facts and tags are on screen.
  CurrentFile = FileName;
}

void TSonivert::Button6Click() {
  const std::vector<std::string> chosen = pli->ChooseFiles();
  // A cancelled dialog changes nothing.
  if (chosen.empty()) return;
  clearinfo();
  AppendPaths(chosen);
  // Entry 0 is loaded, also when the list held entries before.
  if (pli->count() > 0) pli->SelectFirst();
}

// Emptiness is noted before the append. Files added to a list that already has entries therefore
// leave the shown file, and any edits in its fields, untouched.
void TSonivert::AddPaths(const std::vector<std::string>& names) {
  const bool wasEmpty = pli->count() == 0;
  AppendPaths(names);
  if (wasEmpty && pli->count() > 0) pli->SelectFirst();
}

// Accepted files are listed before the report opens, so a refused name does not hold back the
// others.
void TSonivert::AppendPaths(const std::vector<std::string>& names) {
  const editor::GatheredFiles gathered = editor::GatherFiles(names);
  pli->Append(gathered.files);
  if (gathered.refused.empty()) return;
  ShowReport(editor::NotAddedReport(gathered.refused, ui::FileNameAsShown));
}

// fromStdString reads UTF-8, so both parts of the box must be UTF-8 and not raw file-name bytes.
void TSonivert::ShowReport(const editor::BoxText& box) {
  dialogs_.Report(QString::fromStdString(box.text), QString::fromStdString(box.details));
}

// Serves both enter and move events, as QDragEnterEvent derives from QDragMoveEvent. While
// groupRunning_ is set, files are turned away so that the list does not change under the run.
void TSonivert::AcceptFileDrag(QDragMoveEvent* event) const {
  if (!groupRunning_ && !DraggedFiles(event->mimeData()).empty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TSonivert::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void TSonivert::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

void TSonivert::dropEvent(QDropEvent* event) {
  // The names are copied out now, because the drag's data is not available any more when the
  // queued call runs.
  const std::vector<std::string> files = DraggedFiles(event->mimeData());
  if (groupRunning_ || files.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // After the drop has ended, so that the file manager is not kept waiting by a box.
  QMetaObject::invokeMethod(
      this,
      [this, files] {
        // Tested again because a group run may have started between the drop and this call. The
        // guard is needed here as well, since the event loop makes the call directly.
        if (!groupRunning_) ui::RunGuarded(dialogs_, [this, &files] { AddPaths(files); });
      },
      Qt::QueuedConnection);
}

bool TSonivert::eventFilter(QObject* watched, QEvent* event) {
  if (IsDragEvent(*event)) {
    // All three event types that IsDragEvent lets through derive from QDropEvent, which makes this
    // cast valid.
    auto* drag = static_cast<QDropEvent*>(event);
    // A drag without local files, such as selected text, falls through to the field and is handled
    // there as usual.
    if (!DraggedFiles(drag->mimeData()).empty()) {
      if (event->type() == QEvent::Drop)
        dropEvent(drag);
      else
        AcceptFileDrag(static_cast<QDragMoveEvent*>(drag));
      // The field never sees the event, even when the window has just refused it, so a file's
      // address cannot land in the field as text.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TSonivert::Button7Click() {
  pli->ClearList();
  // This applies also when the current file came from the load button and was never in the list.
  CurrentFile.clear();
}

void TSonivert::pliDblClick() {
  // A double click with no entry selected picks nothing.
  if (pli->ItemIndex() < 0) return;
  // Without the test above, a negative index would reach FilePath and end in an error box.
  pli->SelectCurrent();
}

void TSonivert::pliKeyPress(QChar Key) {
  // Compares the typed character, not the key: a capital D, or the same key in a Russian layout,
  // deletes nothing.
  if (Key == u'd') pli->DeleteSelected();
}

void TSonivert::plinewitem(TPlaylistZelvora& Sender) {
  // Set before the load, so the path is visible even when the file turns out to be unreadable.
  fulname->setText(ui::FileNameToScreen(Sender.SelectedPath));
  clearinfo();
  LoadFile(Sender.SelectedPath);
}

// The array size must match the list: with fewer entries the rest would be null pointers, which
// ShowMP3OnlyControls dereferences. The tick boxes of the hidden rows are not listed and stay
// visible.
std::array<QWidget*, 26> TSonivert::MP3OnlyControls() const {
  return {eorart,  Label27,  ecomposer, eencoder, ecopyright, elink,   elanguage,
          Label14, Label15,  Label16,   Label17,  Label18,    etitle1, eartist1,
          ealbum1, eyear1,   ecomment1, cgenre1,  track1,     Label26, Label20,
          Button4, Button3,  Button2,   Label1,   version};
}

void TSonivert::ShowMP3OnlyControls(bool Visible) {
  for (QWidget* control : MP3OnlyControls()) control->setVisible(Visible);
}

// Sets again everything that SetOggMode changes, because files of the two kinds can follow each
// other in any order.
void TSonivert::SetMP3Mode() {
  ShowMP3OnlyControls(true);
  Label19->SetCaption(QStringLiteral("Теги V2"));
  // One word, unlike the caption "MPEG info" the box has at start.
  GroupBox1->setTitle(QStringLiteral("MPEGinfo"));
  Label3->SetCaption(QStringLiteral("Layer"));
  Label3->SetLeft(55);
  Label1->SetCaption(QStringLiteral("Version"));
  Label1->SetLeft(47);
}

void TSonivert::SetOggMode() {
  ShowMP3OnlyControls(false);
  Label19->SetCaption(QStringLiteral("Теги OGG"));
  GroupBox1->setTitle(QStringLiteral("OGGinfo"));
  // The layer's row holds the nominal bit rate in this mode (ShowOggInfo). Label1
  // keeps "Version": it is hidden.
  Label3->SetCaption(QStringLiteral("BitRateNominal"));
  // The longer caption starts at 7 instead of 55, which gives it 88 pixels before the value label
  // at 95.
  Label3->SetLeft(7);
}

void TSonivert::ShowMPEGInfo() {
  const TMPEGaudio& mpeg = *MPEGAnalyser;
  version->SetCaption(ui::TagTextToScreen(mpeg.Version()));
  filelength->SetCaption(ui::FormatInteger(mpeg.FileLength()));
  layer->SetCaption(ui::TagTextToScreen(mpeg.Layer()));
  bitrate->SetCaption(ui::FormatInteger(mpeg.BitRate()));
  samplerate->SetCaption(ui::FormatInteger(mpeg.SampleRate()));
  channelmode->SetCaption(ui::TagTextToScreen(mpeg.ChannelMode()));
  // Unlike the Ogg form, this has no grouping or fixed decimals: 3600.5 seconds reads 3600.5 here
  // and 3,600.500 there, with a point and a comma as separators.
  duration0->SetCaption(ui::FormatMpegPlayTime(mpeg.Duration(), separators_));
}

void TSonivert::ShowMP3Tags() {
  const TID3v2& v2 = MPEGAnalyser->ID3v2();
  // The two tags are independent: without an ID3v2 tag the left column stays cleared, and the
  // ID3v1 part below still runs.
  if (v2.Exists())
    for (const FieldRow& row : fieldRows_)
      row.control->SetTagText(editor::FieldText(v2, row.field));

  const TID3v1& v1 = MPEGAnalyser->ID3v1();
  if (!v1.Exists()) return;
  etitle1->SetTagText(v1.Title());
  eartist1->SetTagText(v1.Artist());
  ealbum1->SetTagText(v1.Album());
  eyear1->SetTagText(v1.Year());
  ecomment1->SetTagText(v1.Comment());
  cgenre1->SetTagText(v1.Genre());
  track1->setText(ui::FormatInteger(v1.Track()));

  // Entry k is the name of genre number k. The text set above is not a choice of an
  // entry: no entry is chosen after a load.
  QStringList genres;
  // Entry numbers equal genre numbers only if the list was empty beforehand. A file without an
  // ID3v1 tag has returned above and gets no entries.
  for (const char* name : GenreNames) genres.append(ui::TagTextToScreen(name));
  cgenre1->AppendItems(genres);
}

void TSonivert::ShowOggInfo() {
  const TOggVorbis& ogg = *OggReader;
  filelength->SetCaption(ui::FormatInteger(ogg.FileSize));
  // Ogg Vorbis has no layer: the layer's value label shows the nominal bit rate.
  // `version` is hidden and keeps its value.
  layer->SetCaption(ui::FormatInteger(ogg.BitRateNominal));
  channelmode->SetCaption(ui::TagTextToScreen(ogg.ChannelMode()));
  samplerate->SetCaption(ui::FormatInteger(ogg.SampleRate));
  bitrate->SetCaption(ui::FormatInteger(ogg.BitRate()));
  // Five significant digits come first: 125.4567 seconds is rounded to 125.46 and shown as
  // 125.460.
  duration0->SetCaption(ui::FormatOggPlayTime(ogg.Duration(), separators_));
}

// There is no test for a missing tag as in ShowMP3Tags: each shared field is written with whatever
// FieldText returns.
void TSonivert::ShowOggTags() {
  // The MP3-only fields stay as clearinfo left them, and hidden.
  for (const FieldRow& row : fieldRows_)
    if (!editor::RowOf(row.field).Mp3Only())
      row.control->SetTagText(editor::FieldText(*OggReader, row.field));
}

}  // namespace sonivert
