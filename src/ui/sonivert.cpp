#include "ui/sonivert.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <type_traits>
#include <variant>

#include "editor/gather_files.h"
#include "editor/reason_text.h"
#include "editor/report.h"
#include "flac/flac.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "opus/opus.h"
#include "platform/file.h"
#include "tags/genres.h"
#include "ui/guard.h"
#include "ui/progress_window.h"
#include "ui/remembered_folder.h"

namespace sonivert {
namespace {

const QString kCreamHint = QStringLiteral("mp3 и ogg ");
const QString kAquaHint = QStringLiteral("только mp3 формат");
const QString kGroupHint = QStringLiteral("обрабатывать при груповых операциях");
const QString kLoadFolderKey = QStringLiteral("load/folder");
const QString kTitle = QStringLiteral("Sonivert");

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

// The file list, and the controls below it that keep their distance to the window's
// bottom edge, at the window's default size.
const QRect kListBounds(352, 232, 305, 97);
const QPoint kFullNameLabelAt(328, 344);
const QRect kFullNameBounds(376, 336, 313, kFieldHeight);
const QRect kGroupOperationsBounds(392, 360, 249, 73);

// Returns the field with its own type, so a newly made Edit or Memo can be coloured and assigned
// in one expression.
template <typename Field>
Field* Colored(Field* field, QRgb color, const QString& hint) {
  ui::SetFieldColor(field, color);
  field->setToolTip(hint);
  return field;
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

TSonivert::TSonivert(ui::Dialogs& dialogs)
    : dialogs_(dialogs),
      separators_(ui::UserNumericSeparators()),
      progressDelay_(ui::ProgressWindow::kDefaultDelay) {
  setWindowTitle(kTitle);
  client_ = new QWidget;
  client_->setObjectName(QStringLiteral("client"));
  client_->setFont(ui::EditorFont());
  // Smaller than this only on a screen too small for it, with scroll bars.
  client_->setMinimumSize(kClientWidth, kClientHeight);
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(QStringLiteral("scroller"));
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setFocusPolicy(Qt::NoFocus);
  scroller_->setWidgetResizable(true);
  scroller_->setWidget(client_);
  setCentralWidget(scroller_);

  Label19 = new ui::Label(client_, "Label19", 80, 8, QStringLiteral("Теги mp3v2 - ogg"));
  Label20 = new ui::Label(client_, "Label20", 392, 8, QStringLiteral("Теги mp3v1"));
  CreateTagGrid(client_);
  CreateStreamFacts(client_);
  CreateFileListArea(client_);
  CreateCommandButtons(client_);
  CreateMenu();
  CreateStatusLine();

  op.Filter = QStringLiteral("mp3, ogg|*.mp3;*.ogg|all|*.*|") + ui::kAudioFilesFilter;
  op.FilterIndex = 1;
  op.InitialDir = ui::RememberedFolder(kLoadFolderKey);
  op.MultiSelect = false;
  CreateShortcuts();

  setAcceptDrops(true);
  // The fields that would take dropped files as text hand them to the window.
  for (QWidget* child : findChildren<QWidget*>())
    if (child->acceptDrops()) child->installEventFilter(this);
  client_->installEventFilter(this);

  // The status line adds its height to the window's; the client area keeps its size.
  resize(kClientWidth, MainMenu1->sizeHint().height() + kClientHeight + StatusBar1->sizeHint().height());
  move(18, 94);
  FitIntoScreen();
  FormCreate();
}

TSonivert::~TSonivert() {
  // The list's entries go after this part of the window, with its children: the count
  // in the status line no longer follows them.
  QObject::disconnect(pli->model(), nullptr, filecount, nullptr);
}

namespace {

// A row of the tag grid: a field, its caption label, its control in the left column
// (an edit field, or the memo), its group check box, and its control in the ID3v1
// column, each where there is one. The rows stand in the order in which their controls
// are made, which is the order the Tab key follows.
struct GridRow {
  Field field;
  ui::Label* TSonivert::*label = nullptr;
  const char* labelName = nullptr;
  const char* caption = nullptr;
  QPoint labelAt;
  ui::Edit* TSonivert::*edit = nullptr;
  ui::Memo* TSonivert::*memo = nullptr;
  const char* fieldName = nullptr;
  QRect fieldBounds;
  // Cream for the fields that MP3 and Ogg files share, aqua for those of MP3 files only.
  QRgb color = 0;
  QCheckBox* TSonivert::*box = nullptr;
  const char* boxName = nullptr;
  QPoint boxAt;
  ui::Edit* TSonivert::*id3v1Edit = nullptr;
  ui::ComboBox* TSonivert::*id3v1Combo = nullptr;
  const char* id3v1Name = nullptr;
  QRect id3v1Bounds;
};

using T = TSonivert;
const GridRow kGrid[] = {
    {Field::Title, &T::Label8, "Label8", "Title", {32, 40}, &T::etitle, nullptr, "etitle", LeftField(32),
     ui::kCream, &T::ctitle, "ctitle", {312, 40}, &T::etitle1, nullptr, "etitle1", RightField(32)},
    {Field::Artist, &T::Label9, "Label9", "Artist", {29, 64}, &T::eartist, nullptr, "eartist", LeftField(56),
     ui::kCream, &T::cartist, "cartist", {312, 64}, &T::eartist1, nullptr, "eartist1", RightField(56)},
    {Field::Album, &T::Label10, "Label10", "Album", {23, 88}, &T::ealbum, nullptr, "ealbum", LeftField(80),
     ui::kCream, &T::calbum, "calbum", {312, 88}, &T::ealbum1, nullptr, "ealbum1", RightField(80)},
    {Field::Year, &T::Label11, "Label11", "FYear", {24, 112}, &T::eyear, nullptr, "eyear", LeftField(104),
     ui::kCream, &T::cyear, "cyear", {312, 112}, &T::eyear1, nullptr, "eyear1", RightField(104)},
    {Field::Comment, &T::Label12, "Label12", "Comment", {8, 136}, nullptr, &T::ecomment, "ecomment",
     QRect(64, 128, kLeftFieldWidth, 65), ui::kCream, &T::ccomment, "ccomment", {312, 160}, &T::ecomment1,
     nullptr, "ecomment1", RightField(128)},
    {.field = Field::Genre, .id3v1Combo = &T::cgenre1, .id3v1Name = "cgenre1", .id3v1Bounds = RightField(152)},
    {.field = Field::Track, .label = &T::Label26, .labelName = "Label26", .caption = "Track", .labelAt = {320, 184},
     .id3v1Edit = &T::track1, .id3v1Name = "track1", .id3v1Bounds = QRect(352, 176, kTrackWidth, kFieldHeight)},
    {Field::OrigArtist, &T::Label27, "Label27", "Orig Atrtist", {8, 208}, &T::eorart, nullptr, "eorart",
     LeftField(200), ui::kAqua, &T::corart, "corart", {312, 200}},
    {Field::Genre, &T::Label13, "Label13", "genre", {25, 232}, &T::cgenre, nullptr, "cgenre", LeftField(224),
     ui::kCream, &T::chgenre, "chgenre", {312, 224}},
    {Field::Composer, &T::Label14, "Label14", "Composer", {5, 256}, &T::ecomposer, nullptr, "ecomposer",
     LeftField(248), ui::kAqua, &T::ccomposer, "ccomposer", {312, 248}},
    {Field::Encoder, &T::Label15, "Label15", "Encoder", {12, 280}, &T::eencoder, nullptr, "eencoder",
     LeftField(272), ui::kAqua, &T::cencoder, "cencoder", {312, 272}},
    {Field::Copyright, &T::Label16, "Label16", "Copyright", {8, 304}, &T::ecopyright, nullptr, "ecopyright",
     LeftField(296), ui::kAqua, &T::ccopyr, "ccopyr", {312, 296}},
    {Field::Link, &T::Label17, "Label17", "Link", {32, 328}, &T::elink, nullptr, "elink", LeftField(320),
     ui::kAqua, &T::clink, "clink", {312, 320}},
    {Field::Language, &T::Label18, "Label18", "Language", {4, 352}, &T::elanguage, nullptr, "elanguage",
     LeftField(344), ui::kAqua, &T::clang, "clang", {312, 344}},
    {Field::Track, &T::Label25, "Label25", "Track", {24, 376}, &T::track2, nullptr, "track2",
     QRect(64, 368, kTrackWidth, kFieldHeight), ui::kCream, &T::ctrack2, "ctrack2", {104, 368}},
};

}  // namespace

void TSonivert::CreateTagGrid(QWidget* client) {
  size_t leftRows = 0;
  for (const GridRow& row : kGrid) {
    if (row.label)
      this->*row.label = new ui::Label(client, row.labelName, row.labelAt.x(), row.labelAt.y(),
                                       QString::fromUtf8(row.caption));
    ui::TagTextControl* control = nullptr;
    QWidget* field = nullptr;
    if (row.edit) {
      auto* edit = new ui::Edit(client, row.fieldName, row.fieldBounds);
      this->*row.edit = edit;
      control = edit;
      field = edit;
    } else if (row.memo) {
      auto* memo = new ui::Memo(client, row.fieldName, row.fieldBounds);
      this->*row.memo = memo;
      control = memo;
      field = memo;
    }
    if (field) Colored(field, row.color, row.color == ui::kCream ? kCreamHint : kAquaHint);
    if (row.box) {
      this->*row.box = ui::MakeCheckBox(client, row.boxName, CheckBoxAt(row.boxAt.x(), row.boxAt.y()));
      fieldRows_[leftRows++] = {row.field, this->*row.label, control, this->*row.box};
    }
    if (row.id3v1Edit) {
      this->*row.id3v1Edit = new ui::Edit(client, row.id3v1Name, row.id3v1Bounds);
      id3v1Rows_.push_back({row.field, this->*row.id3v1Edit});
    } else if (row.id3v1Combo) {
      this->*row.id3v1Combo = new ui::ComboBox(client, row.id3v1Name, row.id3v1Bounds, kItemHeight);
      id3v1Rows_.push_back({row.field, this->*row.id3v1Combo});
    }
  }
  for (const FieldRow& row : fieldRows_) row.box->setToolTip(kGroupHint);
  // The track's box says which formats have the field, as its field does.
  ctrack2->setToolTip(QStringLiteral("mp3 и ogg"));

  Label23 = new ui::Label(client, "Label23", 232, 376, QStringLiteral("выделить все"));
  call = ui::MakeCheckBox(client, "call", CheckBoxAt(312, 368));
  call->setToolTip(QStringLiteral("выделить все - для груповых операций"));
  ui::OnClick(call, dialogs_, [this] { callClick(); });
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

editor::FieldTexts TSonivert::Id3v1TextsOnScreen() const {
  editor::FieldTexts texts;
  for (const Id3v1Row& row : id3v1Rows_) texts[row.field] = row.control->TagText();
  return texts;
}

namespace {

// A row of the stream-facts box: its caption label and its value label, which shows "0"
// at start.
struct FactRow {
  ui::Label* TSonivert::*caption;
  const char* captionName;
  const char* text;
  QPoint captionAt;
  ui::Label* TSonivert::*value;
  const char* valueName;
  QPoint valueAt;
};

const FactRow kFactRows[] = {
    {&T::Label1, "Label1", "Version", {47, 19}, &T::version, "version", {95, 19}},
    {&T::Label3, "Label3", "Layer", {55, 36}, &T::layer, "layer", {95, 35}},
    {&T::Label6, "Label6", "ChannelMode", {15, 52}, &T::channelmode, "channelmode", {95, 51}},
    {&T::Label2, "Label2", "FileLength", {32, 68}, &T::filelength, "filelength", {95, 67}},
    {&T::Label5, "Label5", "SampleRate", {23, 84}, &T::samplerate, "samplerate", {95, 83}},
    {&T::Label4, "Label4", "BitRate", {46, 100}, &T::bitrate, "bitrate", {95, 99}},
    {&T::Label7, "Label7", "Duration", {41, 116}, &T::duration0, "duration0", {95, 116}},
};

}  // namespace

void TSonivert::CreateStreamFacts(QWidget* client) {
  GroupBox1 = ui::MakeGroupBox(client, "GroupBox1", QRect(480, 24, 177, 153),
                               QStringLiteral("MPEG info"));
  // The caption is drawn underlined; the labels inside keep the plain font.
  const auto plain = [](ui::Label* label) {
    label->setFont(ui::EditorFont());
    label->SetCaption(label->text());
  };
  for (const FactRow& row : kFactRows) {
    this->*row.caption = new ui::Label(GroupBox1, row.captionName, row.captionAt.x(), row.captionAt.y(),
                                       QString::fromLatin1(row.text));
    this->*row.value = new ui::Label(GroupBox1, row.valueName, row.valueAt.x(), row.valueAt.y(), QStringLiteral("0"));
    plain(this->*row.caption);
    plain(this->*row.value);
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
  mas->setText(QStringLiteral("TA"));

  Label22 = new ui::Label(client, "Label22", 352, 216,
                          QStringLiteral("Список файлов для груповых операций"));
  pli = new TPlaylistZelvora(client, "pli", kListBounds, kItemHeight, dialogs_);
  pli->setToolTip(QStringLiteral("двойной щелчек выводит информацию о тегах"));
  Label21 = new ui::Label(client, "Label21", kFullNameLabelAt.x(), kFullNameLabelAt.y(),
                          QStringLiteral("ful name"));
  fulname = new ui::Edit(client, "fulname", kFullNameBounds);

  GroupBox2 = ui::MakeGroupBox(client, "GroupBox2", kGroupOperationsBounds,
                               QStringLiteral("Групповые операции"));
  rtags = ui::MakeRadioButton(GroupBox2, "rtags", QRect(8, 16, 113, 17),
                              QStringLiteral("Работа с тегами"));
  rfname = ui::MakeRadioButton(GroupBox2, "rfname", QRect(120, 16, 113, 17),
                               QStringLiteral("Переименование"));
  rtags->setChecked(true);
  Button6 = ui::MakeButton(GroupBox2, "Button6", ButtonAt(6, 40), QStringLiteral("add to list"));
  Button7 = ui::MakeButton(GroupBox2, "Button7", ButtonAt(86, 40), QStringLiteral("clear list"));
  Button8 = ui::MakeButton(GroupBox2, "Button8", ButtonAt(166, 40), QStringLiteral("run group"));

  pli->Onnewitem = [this](TPlaylistZelvora& sender) { plinewitem(sender); };
  pli->OnDblClick = [this] { ui::RunGuarded(dialogs_, [this] { pliDblClick(); }); };
  pli->OnKeyPress = [this](QChar key) {
    ui::RunGuarded(dialogs_, [this, key] { pliKeyPress(key); });
  };
  pli->OnKeyDown = [this](int key) {
    bool taken = false;
    ui::RunGuarded(dialogs_, [this, key, &taken] { taken = pliKeyDown(key); });
    return taken;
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
  // Covered by Button4 until the Ogg mode hides it (ShowMP3OnlyControls).
  Button9->setFocusPolicy(Qt::NoFocus);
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

void TSonivert::CreateShortcuts() {
  auto* open = new QAction(this);
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  addAction(open);
  ui::OnTriggered(open, dialogs_, [this] { Button1Click(); });
  auto* save = new QAction(this);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  addAction(save);
  ui::OnTriggered(save, dialogs_, [this] { SaveShownTags(); });
  auto* quit = new QAction(this);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  addAction(quit);
  ui::OnTriggered(quit, dialogs_, [this] { close(); });
}

void TSonivert::CreateStatusLine() {
  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFont(ui::EditorFont());
  filecount = new QLabel(StatusBar1);
  filecount->setObjectName(QStringLiteral("filecount"));
  StatusBar1->addPermanentWidget(filecount);
  const QAbstractItemModel* entries = pli->model();
  QObject::connect(entries, &QAbstractItemModel::rowsInserted, filecount, [this] { ShowListedFiles(); });
  QObject::connect(entries, &QAbstractItemModel::rowsRemoved, filecount, [this] { ShowListedFiles(); });
  QObject::connect(entries, &QAbstractItemModel::modelReset, filecount, [this] { ShowListedFiles(); });
  ShowListedFiles();
}

void TSonivert::ShowListedFiles() {
  filecount->setText(QString::fromStdString(editor::ListedFilesText(pli->count())));
}

void TSonivert::FitIntoScreen() {
  const QRect available = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  // What the frame adds around the window, as far as the platform tells it yet.
  const QSize border = frame.size() - size();
  const QSize fitting = frame.size().boundedTo(available.size());
  const QPoint place(
      std::clamp(frame.left(), available.left(), available.left() + available.width() - fitting.width()),
      std::clamp(frame.top(), available.top(), available.top() + available.height() - fitting.height()));
  if (fitting != frame.size()) resize(fitting - border);
  if (place != frame.topLeft()) move(place);
}

void TSonivert::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fitted_) return;
  fitted_ = true;
  FitIntoScreen();
}

void TSonivert::FollowClientSize() {
  const QSize grown = (client_->size() - QSize(kClientWidth, kClientHeight)).expandedTo(QSize(0, 0));
  pli->setGeometry(kListBounds.adjusted(0, 0, grown.width(), grown.height()));
  const QPoint down(0, grown.height());
  Label21->move(kFullNameLabelAt + down);
  fulname->move(kFullNameBounds.topLeft() + down);
  GroupBox2->move(kGroupOperationsBounds.topLeft() + down);
}

void TSonivert::SetCompanionWindows(QWidget* about, QWidget* help) {
  about_ = about;
  help_ = help;
}

void TSonivert::FormCreate() {
  MPEGAnalyser = std::make_unique<TMPEGaudio>();
  OggReader = std::make_unique<TOggVorbis>();
  OpusReader = std::make_unique<TOpus>();
  FlacReader = std::make_unique<TFlac>();
  formats_ = std::make_unique<editor::Formats>(*MPEGAnalyser, *OggReader, *OpusReader, *FlacReader);
}

void TSonivert::FormClose() {
  SetCurrentFile({});
  loaded_.reset();
  formats_.reset();
  MPEGAnalyser.reset();
  OggReader.reset();
  OpusReader.reset();
  FlacReader.reset();
}

void TSonivert::closeEvent(QCloseEvent* event) {
  bool leave = false;
  if (!groupRunning_) ui::RunGuarded(dialogs_, [this, &leave] { leave = LeaveCurrentFile(); });
  if (!leave) {
    event->ignore();
    return;
  }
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
  if (!LeaveCurrentFile()) return;
  clearinfo();
  cgenre1->clear();
  LoadFile(chosen.front());
}

void TSonivert::Button5Click() { clearinfo(); }

void TSonivert::clearinfo() {
  for (const FieldRow& row : fieldRows_) row.control->ClearTagText();
  // The track field reads 0, the number of no track.
  track2->setText(QStringLiteral("0"));
  for (const Id3v1Row& row : id3v1Rows_) row.control->ClearTagText();
}

void TSonivert::LoadFile(const std::string& FileName) {
  SetCurrentFile({});
  fulname->setText(ui::FileNameToScreen(FileName));
  try {
    // A file that cannot be opened raises the file-open error here; the guard shows it.
    loaded_ = formats_->Load(FileName);
  } catch (const platform::FileOpenError& error) {
    // Only the undo of an interrupted save refuses a file that can be read.
    if (error.Reason() != platform::FailureReason::ReadOnly) throw;
    dialogs_.Information(
        QString::fromStdString(editor::NotRecoveredReadOnlyText(ui::FileNameAsShown(FileName))));
    return;
  }
  switch (loaded_->Kind()) {
    case editor::FileKind::Mp3:
      SetMP3Mode();
      ShowMPEGInfo();
      ShowMP3Tags();
      break;
    case editor::FileKind::Ogg:
    case editor::FileKind::Opus:
    case editor::FileKind::Flac:
      SetOggMode(loaded_->Kind());
      ShowOggInfo();
      ShowOggTags();
      break;
    case editor::FileKind::None:
      // The mode and the stream facts of the file shown before stay on screen.
      dialogs_.Information(
          QString::fromStdString(editor::NotRecognisedText(ui::FileNameAsShown(FileName))));
      return;
  }
  SetCurrentFile(FileName);
  RecordShownTexts(Column::Left);
  RecordShownTexts(Column::Id3v1);
}

namespace {

// A file's name without its folder, as the screen shows it (UTF-8).
std::string ShownName(const std::string& fileName) {
  return ui::FileNameAsShown(platform::ExtractFileName(fileName));
}

}  // namespace

void TSonivert::SetCurrentFile(const std::string& FileName) {
  CurrentFile = FileName;
  setWindowTitle(FileName.empty() ? kTitle : QString::fromStdString(ShownName(FileName)) + " — " + kTitle);
}

void TSonivert::RecordShownTexts(Column column) {
  if (column == Column::Left) {
    for (size_t i = 0; i < fieldRows_.size(); ++i) savedLeft_[i] = fieldRows_[i].control->ScreenText();
    return;
  }
  savedId3v1_.clear();
  for (const Id3v1Row& row : id3v1Rows_) savedId3v1_.push_back(row.control->ScreenText());
}

bool TSonivert::EditedSinceSaved(Column column) const {
  if (column == Column::Left) {
    for (size_t i = 0; i < fieldRows_.size(); ++i) {
      // Hidden in the Ogg mode, and no part of a file of Vorbis comments.
      if (editor::HasVorbisComments(mode_) && editor::Mp3Only(fieldRows_[i].field)) continue;
      if (fieldRows_[i].control->ScreenText() != savedLeft_[i]) return true;
    }
    return false;
  }
  if (mode_ != editor::FileKind::Mp3) return false;
  for (size_t i = 0; i < id3v1Rows_.size(); ++i)
    if (id3v1Rows_[i].control->ScreenText() != savedId3v1_[i]) return true;
  return false;
}

bool TSonivert::LeaveCurrentFile() {
  if (CurrentFile.empty()) return true;
  const bool left = EditedSinceSaved(Column::Left);
  const bool id3v1 = EditedSinceSaved(Column::Id3v1);
  if (!left && !id3v1) return true;
  switch (dialogs_.AskToSave(QString::fromStdString(editor::UnsavedEditsQuestion(ShownName(CurrentFile))))) {
    case ui::SaveAnswer::Cancel: return false;
    case ui::SaveAnswer::Discard: return true;
    case ui::SaveAnswer::Save: break;
  }
  // The saves of the columns that changed, as their buttons run them; one that fails
  // has said why, and the window stays with the file.
  if (editor::HasVorbisComments(mode_)) return SaveOggTag();
  return (!left || SaveTagV2()) && (!id3v1 || SaveTagV1());
}

void TSonivert::ShowSaved(editor::TagKind kind, editor::FileKind file) {
  StatusBar1->showMessage(QString::fromStdString(editor::SavedText(kind, file, ShownName(CurrentFile))),
                          static_cast<int>(kSavedMessageTime.count()));
}

void TSonivert::Button6Click() {
  const std::vector<std::string> chosen = pli->ChooseFiles();
  // A cancelled dialog changes nothing.
  if (chosen.empty()) return;
  // Entry 0 is loaded afterwards, also when the list held entries before.
  if (!LeaveCurrentFile()) return;
  clearinfo();
  AppendPaths(editor::GatherFiles(chosen));
  if (pli->count() > 0) pli->SelectFirst();
}

void TSonivert::AddPaths(const std::vector<std::string>& names) {
  const bool wasEmpty = pli->count() == 0;
  const editor::GatheredFiles gathered = editor::GatherFiles(names);
  if (wasEmpty && !gathered.files.empty() && !LeaveCurrentFile()) return;
  AppendPaths(gathered);
  if (wasEmpty && pli->count() > 0) pli->SelectFirst();
}

void TSonivert::AppendPaths(const editor::GatheredFiles& gathered) {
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
  if (watched == client_ && event->type() == QEvent::Resize) FollowClientSize();
  if (IsDragEvent(*event)) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (!DraggedFiles(drag->mimeData()).empty()) {
      if (event->type() == QEvent::Drop)
        dropEvent(drag);
      else
        AcceptFileDrag(static_cast<QDragMoveEvent*>(drag));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TSonivert::Button7Click() {
  pli->ClearList();
  SetCurrentFile({});
}

void TSonivert::pliDblClick() {
  // A double click with no entry selected picks nothing.
  if (pli->ItemIndex() < 0) return;
  if (!LeaveCurrentFile()) return;
  pli->SelectCurrent();
}

void TSonivert::pliKeyPress(QChar Key) {
  // Compares the typed character, not the key: a capital D, or the same key in a Russian layout,
  // deletes nothing.
  if (Key == u'd') pli->DeleteSelected();
}

bool TSonivert::pliKeyDown(int Key) {
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      pliDblClick();
      return true;
    case Qt::Key_Delete:
      pli->DeleteSelected();
      return true;
    default:
      return false;
  }
}

void TSonivert::plinewitem(TPlaylistZelvora& Sender) {
  // LoadFile shows the path in fulname.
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
  // Button9 lies beneath Button4: while that covers it, neither Tab nor a key reaches
  // it.
  Button9->setFocusPolicy(Visible ? Qt::NoFocus : Qt::StrongFocus);
}

namespace {

// A caption of the stream-facts box that a mode sets, and its left edge; no text hides
// the row, its caption and its value.
struct FactCaption {
  const char* text;
  int left;
};

// What the Ogg mode shows for a kind of file of Vorbis comments: the column heading,
// the caption of the stream-facts box, and the captions of the box's second row (the
// layer's in the MP3 mode) and third row (the channel mode's), whose values differ by
// format (editor/edited_file.cpp). The box's other rows keep their captions.
struct OggModeCaptions {
  editor::FileKind kind;
  const char* heading;
  const char* box;
  FactCaption second;
  FactCaption third;
};

const FactCaption kChannelModeCaption = {"ChannelMode", 15};
const OggModeCaptions kOggModes[] = {
    {editor::FileKind::Ogg, "Теги OGG", "OGGinfo", {"BitRateNominal", 7}, kChannelModeCaption},
    {editor::FileKind::Opus, "Теги Opus", "Opusinfo", {nullptr, 0}, {"Channels", 37}},
    {editor::FileKind::Flac, "Теги FLAC", "FLACinfo", {"BitsPerSample", 15}, {"Channels", 37}},
};

// Sets a row's caption, or hides the row.
void SetFactCaption(ui::Label* caption, ui::Label* value, const FactCaption& shown) {
  caption->setVisible(shown.text != nullptr);
  value->setVisible(shown.text != nullptr);
  if (!shown.text) return;
  caption->SetCaption(QString::fromLatin1(shown.text));
  caption->SetLeft(shown.left);
}

}  // namespace

void TSonivert::SetMP3Mode() {
  mode_ = editor::FileKind::Mp3;
  ShowMP3OnlyControls(true);
  Label19->SetCaption(QStringLiteral("Теги V2"));
  // One word, unlike the caption "MPEG info" the box has at start.
  GroupBox1->setTitle(QStringLiteral("MPEGinfo"));
  SetFactCaption(Label3, layer, {"Layer", 55});
  Label1->SetCaption(QStringLiteral("Version"));
  Label1->SetLeft(47);
  // The caption that an Opus or FLAC file's channels replaced.
  SetFactCaption(Label6, channelmode, kChannelModeCaption);
}

void TSonivert::SetOggMode(editor::FileKind kind) {
  const OggModeCaptions& captions =
      *std::find_if(std::begin(kOggModes), std::end(kOggModes), [kind](const OggModeCaptions& mode) {
        return mode.kind == kind;
      });
  mode_ = kind;
  ShowMP3OnlyControls(false);
  Label19->SetCaption(QString::fromUtf8(captions.heading));
  GroupBox1->setTitle(QString::fromLatin1(captions.box));
  // The second row holds the nominal bit rate of an Ogg Vorbis file (ShowOggInfo), the
  // bits per sample of a FLAC file, nothing of an Opus file. Label1 keeps "Version":
  // it is hidden.
  SetFactCaption(Label3, layer, captions.second);
  SetFactCaption(Label6, channelmode, captions.third);
}

void TSonivert::ShowStreamFacts(const editor::EditedFile& file) {
  // By row of the box, from the top; `version` is hidden in the Ogg mode and keeps its
  // value.
  for (const editor::StreamFact& fact : file.Facts()) {
    (this->*kFactRows[fact.row].value)->SetCaption(std::visit(
        [this](const auto& value) -> QString {
          using Value = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<Value, std::string>) {
            return QString::fromLatin1(value);
          } else if constexpr (std::is_same_v<Value, int64_t>) {
            return ui::FormatInteger(value);
          } else {
            return value.style == editor::PlayTime::Style::Mpeg ? ui::FormatMpegPlayTime(value.seconds, separators_)
                                                                 : ui::FormatOggPlayTime(value.seconds, separators_);
          }
        },
        fact.value));
  }
}

void TSonivert::ShowMPEGInfo() { ShowStreamFacts(*loaded_); }

template <typename Rows>
void TSonivert::ShowTag(const Rows& rows, const editor::EditedTag& tag) {
  for (const auto& row : rows) row.control->SetTagText(tag.Text(row.field));
}

void TSonivert::ShowMP3Tags() {
  const std::span<editor::EditedTag* const> tags = loaded_->Tags();
  const editor::EditedTag& v2 = *tags[0];
  if (v2.Exists()) ShowTag(fieldRows_, v2);

  const editor::EditedTag& v1 = *tags[1];
  if (!v1.Exists()) return;
  ShowTag(id3v1Rows_, v1);
  // Entry k is the name of genre number k. The text set above is not a choice of an
  // entry: no entry is chosen after a load.
  QStringList genres;
  for (const char* name : GenreNames) genres.append(QString::fromLatin1(name));
  cgenre1->AppendItems(genres);
}

void TSonivert::ShowOggInfo() { ShowStreamFacts(*loaded_); }

void TSonivert::ShowOggTags() {
  // The MP3-only fields stay as clearinfo left them, and hidden.
  const editor::EditedTag& comments = loaded_->MainTag();
  for (const FieldRow& row : fieldRows_)
    if (!editor::Mp3Only(row.field)) row.control->SetTagText(comments.Text(row.field));
}

}  // namespace sonivert
