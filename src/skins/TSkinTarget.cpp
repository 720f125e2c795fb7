/*
 * Applies a skin package to the window's controls: LoadSkin gets the archive, from a matching
 * prefetch or by opening it on the spot, parses skin.ini and passes both through a fixed series of
 * steps. Later steps use what earlier ones set, such as the chat area's geometry. Pictures and
 * cursors decoded by the prefetch are reached through FAhead, and what is absent there is decoded
 * in place. Required entries throw when they are missing, while absent fonts and cursors are
 * passed over.
 */
#include "TSkinTarget.h"

#include "SkinFolders.h"
#include "SkinGeometry.h"
#include "TMainRegion.h"
#include "TPictureDecoder.h"
#include "TSkinArchive.h"
#include "TSkinError.h"
#include "TSkinIni.h"
#include "TSkinPrefetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>
#include <utility>

namespace {

const QString kButtons = QStringLiteral("buttons");
const QString kMain = QStringLiteral("main");
const QString kOptions = QStringLiteral("options");

struct TCursorKey
{
    const char* Key;
    TCursorRole Role;
};

// "Normal" also stands for the default cursor, which is the arrow role here.
constexpr std::array<TCursorKey, kCursorRoleCount> kCursorKeys{{
    {"Normal", crArrow},
    {"Working", crAppStart},
    {"Busy", crHourGlass},
    {"Text", crIBeam},
    {"Unavailable", crNo},
    {"Link", crHandPoint},
    {"Split", crHSplit},
}};

// The reference points into the archive and is good only while that lives. Fail does not return,
// so the pointer is not null at the end.
const QByteArray& Entry(const TSkinArchive& archive, const QString& section, const QString& key,
                        const QString& name)
{
    const QByteArray* bytes = archive.Find(name);
    if (!bytes)
        TSkinIni::Fail(section, key, name, QStringLiteral("no such file in the package"));
    return *bytes;
}

// What the prefetch worker decoded of the entry, else nothing.
QImage AheadBitmap(const TDecodedPictures* ahead, const QString& name)
{
    // A null image means either no prefetch or a bitmap the worker could not decode; callers then
    // decode it themselves, which brings up the decoder's own error.
    return ahead ? ahead->Bitmaps.value(name.toLower()) : QImage();
}

QImage ReadPicture(const TSkinIni& ini, const TSkinArchive& archive, const QString& key,
                   const TDecodedPictures* ahead)
{
    const QString name = ini.FileName(kMain, key);
    if (!TPictureDecoder::IsSupported(name))
        TSkinIni::Fail(kMain, key, name, QStringLiteral("unsupported picture type"));
    // Looked up even when a decoded picture is waiting, so the type and presence checks give the
    // same errors with and without a prefetch.
    const QByteArray& bytes = Entry(archive, kMain, key, name);
    // The prefetch keeps pictures of this type only, so the others go straight to the decoder.
    if (name.endsWith(u".bmp", Qt::CaseInsensitive)) {
        if (QImage decoded = AheadBitmap(ahead, name); !decoded.isNull())
            return decoded;
    }
    return TPictureDecoder::Picture(name, bytes);
}

// A package may list hundreds of broken fonts; its one message names the first few.
constexpr qsizetype kFontNamesShown = 10;

} // namespace

TSkinTarget::TSkinTarget(QString programDir, QString userDir)
    : FProgramDir(std::move(programDir)), FUserDir(std::move(userDir))
{
}

// Defined here because the header only forward-declares TSkinPrefetch, and unique_ptr needs the
// whole type to delete it. A prefetch still held is waited for.
TSkinTarget::~TSkinTarget() = default;

QStringList TSkinTarget::SkinsDirs() const
{
    return SkinsFolders(FProgramDir, FUserDir);
}

// One folder, unlike SkinsDirs: with a user folder given, the program's own fonts folder is not
// read or written.
QString TSkinTarget::FontsDir() const
{
    return FontsFolder(FUserDir.isEmpty() ? FProgramDir : FUserDir);
}

void TSkinTarget::LoadSkin(const QString& packageFile)
{
    // The progress callback below runs the event loop, so a queued event could get here again in
    // the middle of a load.
    if (FLoading)
        throw TSkinError(QStringLiteral("a skin is being applied already"));
    FLoading = true;
    // The destructor runs on a throw as well; otherwise one broken package would leave FLoading
    // set and every later skin refused. FAhead is cleared because it points to a local of this
    // call.
    struct TDone
    {
        bool& Flag;
        const TDecodedPictures*& Ahead;
        ~TDone()
        {
            Flag = false;
            Ahead = nullptr;
        }
    } done{FLoading, FAhead};

    // Painting goes on while the package unpacks; user input waits until the skin is applied.
    const auto progress = [this](int percent) {
        // Take calls this on the thread that runs LoadSkin, so the signal and the event loop stay
        // off the worker.
        emit SkinProgress.SkinTotalPercentDone(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const QString path = FindSkinPackage(SkinsDirs(), packageFile);
    // Taken out of the member, so a reading serves one load at most. One for another package is
    // dropped, and its destructor waits for the worker when this call ends.
    std::unique_ptr<TSkinPrefetch> prefetch = std::move(FPrefetch);
    const bool prefetched = prefetch && prefetch->Path() == path;
    const TSkinArchive archive =
        prefetched ? prefetch->Take(progress) : TSkinArchive::Open(path, {}, progress);
    // Must follow Take, which joins the worker that fills the pictures. Without a prefetch the
    // tables are empty and each lookup falls through to decoding in place.
    const TDecodedPictures ahead = prefetched ? prefetch->TakePictures() : TDecodedPictures{};
    FAhead = &ahead;
    const QByteArray* iniBytes = archive.Find(QStringLiteral("skin.ini"));
    if (!iniBytes)
        throw TSkinError(QStringLiteral("%1: the package holds no skin.ini").arg(packageFile));
    const TSkinIni ini(*iniBytes);
    // The buttons' places are held to the window, so its size is read (not yet applied) first.
    const QSize form = ReadSkinForm(ini);
    // A failure at button 5 leaves buttons 0 to 4 in the new skin and the rest in the old one.
    for (int i = 0; i < kSkinButtonCount; ++i)
        ReadSkinButton(ini, archive, i, form);
    ApplyRegion(ini);
    // Has to come before ApplyPictures, which places the wall panel by the chat geometry set here.
    ApplyLayout(ini, form);
    ApplyOptions(ini);
    ApplyPictures(ini, archive);
    SetSplitterWidth(ReadSkinSplitterWidth(ini));
    ApplyFonts(ini, archive);
    ApplyCursors(ini, archive);
}

void TSkinTarget::PrefetchSkin(const QString& packageFile)
{
    const QString path = FindSkinPackage(SkinsDirs(), packageFile);
    // Replacing a reading of another package starts the new worker first, then waits here for the
    // old one to end.
    if (!FPrefetch || FPrefetch->Path() != path)
        FPrefetch = std::make_unique<TSkinPrefetch>(path);
}

std::unique_ptr<TSkinPrefetch> TSkinTarget::StartPrefetch(const QStringList& skinsDirs,
                                                          const QString& packageFile)
{
    return std::make_unique<TSkinPrefetch>(FindSkinPackage(skinsDirs, packageFile));
}

void TSkinTarget::AdoptPrefetch(std::unique_ptr<TSkinPrefetch> prefetch)
{
    // A reading held before is destroyed, which waits for its worker.
    FPrefetch = std::move(prefetch);
}

void TSkinTarget::ReadSkinButton(const TSkinIni& ini, const TSkinArchive& archive, int index, QSize form)
{
    const TSkinButtonRow& row = kSkinButtons[index];
    const QString name = QString::fromLatin1(row.Name);
    // Place, file and picture are all read before the button is touched, so a button with a bad
    // entry keeps its former look and position.
    const QPoint place = ReadSkinButtonPlace(ini, name, form);
    const QString file = ini.FileName(kButtons, name);
    const QByteArray& bytes = Entry(archive, kButtons, name, file);
    QImage strip = AheadBitmap(FAhead, file);
    if (strip.isNull())
        strip = TPictureDecoder::Bitmap(file, bytes);
    TImgButton* button = SkinButtons[index];
    if (!button)
        throw TSkinError(QStringLiteral("button %1 was not created").arg(name));
    button->SetGlyph(strip);
    TCustomImgButton::PlaceButton(button, place.x(), place.y(), SkinWindow());
    const TSkinClickHandler handler = row.Handler;
    // The table holds pointers to virtual methods, so the call lands in the window's override. The
    // lambda keeps this, so the target must outlive the button's clicks.
    button->SetOnButtonClick([this, handler](TCustomImgButton* sender) { (this->*handler)(sender); });
    Hint.Attach(button);
    Cursors.Use(button, crHandPoint);
}

void TSkinTarget::ApplyRegion(const TSkinIni& ini)
{
    const TMainRegion outline = BuildMainRegion(ini.Text(kMain, QStringLiteral("MainRegion")));
    if (outline.Kind == TMainRegion::TKind::Shape)
        RegionHandles.append(outline.Region);
    switch (outline.Kind) {
    // The outline is not touched, so the shape from the skin before stays; NoRegion is the case
    // that removes it.
    case TMainRegion::TKind::NoChange:
        break;
    case TMainRegion::TKind::NoRegion:
        Outline.Clear(*SkinWindow());
        break;
    case TMainRegion::TKind::Shape:
        Outline.Apply(*SkinWindow(), outline.Region);
        break;
    }
}

void TSkinTarget::ApplyLayout(const TSkinIni& ini, QSize form)
{
    SkinWindow()->resize(form);
    const QRect chat = ReadSkinChatArea(ini, form);
    ChatArea()->setGeometry(chat);
    // The chat rectangle is kept in these fields too, so they must change together with the
    // geometry above.
    MessageWindowLeft = chat.left();
    MessageWindowTop = chat.top();
    MessageWindowWidth = chat.width();
    MessageWindowHeight = chat.height();
    const TSkinMessageLine message = ReadSkinMessageLine(ini, form);
    QWidget* line = MessageLine();
    line->setGeometry(message.Place);
    // Starts from the line's present font, so only the point size changes and the family stays.
    QFont font = line->font();
    font.setPointSize(message.FontSize);
    line->setFont(font);
}

void TSkinTarget::ApplyOptions(const TSkinIni& ini)
{
    SkinColor = ini.ColorOr(kOptions, QStringLiteral("Color"), 0xFFFFFF);
    // Blue is the high byte and red the low one, so 0x00FFFF is blue 0, green 255, red 255:
    // yellow.
    SkinSelectedColor = ini.ColorOr(kOptions, QStringLiteral("SelectedColor"), 0x00FFFF);
    SkinBackgroundColor = ini.ColorOr(kOptions, QStringLiteral("BackgroundColor"), 0);
    const QString fontName = ini.Text(kOptions, QStringLiteral("FontName"));
    SkinFontName = fontName.isEmpty() ? QStringLiteral("Arial") : fontName;
    SkinFontHeight = ReadSkinFontHeight(ini);
    Hint.SetColors(SkinColor, SkinSelectedColor);
    Hint.SetHintFont(SkinFontName, SkinFontHeight);
}

void TSkinTarget::ApplyPictures(const TSkinIni& ini, const TSkinArchive& archive)
{
    WallPicture = ReadPicture(ini, archive, QStringLiteral("Wall"), FAhead);
    const QRect chat = ChatArea()->geometry();
    // As wide as the chat but of height 0, so applying a skin leaves the wall rolled up.
    WallPanel()->setGeometry(chat.left(), chat.top(), chat.width(), 0);
    // Called after each picture rather than once at the end: if the next one throws, the window
    // has still been told of those already replaced.
    SkinPicturesChanged();
    MainPicture = ReadPicture(ini, archive, QStringLiteral("Main"), FAhead);
    SkinPicturesChanged();
    SplitterPicture = ReadPicture(ini, archive, QStringLiteral("Splitter"), FAhead);
    SkinPicturesChanged();
}

void TSkinTarget::ApplyFonts(const TSkinIni& ini, const TSkinArchive& archive)
{
    QStringList broken;
    for (const QString& name : ini.FontFiles())
        if (!CopySkinFont(archive, name))
            broken.append(name);
    // One message for the whole package, however many of its fonts are broken.
    if (!broken.isEmpty()) {
        // With 12 broken fonts the text shows ten names and then ", … (12)", the total and not the
        // remainder.
        QString names = broken.mid(0, kFontNamesShown).join(QStringLiteral(", "));
        if (broken.size() > kFontNamesShown)
            names += QStringLiteral(", … (%1)").arg(broken.size());
        ShowSkinMessage(QStringLiteral("Ошибка загрузки шрифта ") + names);
    }
}

// True means only that there is nothing to tell the user: it also covers an empty name, an entry
// the package lacks, a font already in the folder and a file that could not be written.
bool TSkinTarget::CopySkinFont(const TSkinArchive& archive, const QString& name)
{
    const QByteArray* bytes = archive.Find(name);
    if (name.isEmpty() || !bytes)
        return true;
    QDir().mkpath(FontsDir());
    const QString folder = FontsDir();
    // Never overwrite: a font of that name already there, in any case, is neither copied nor added.
    if (QFileInfo::exists(FindEntryPath(folder, name)))
        return true;
    // Loaded from memory first, so a file that is no font never reaches the folder to fail every start.
    const QString path = QDir(folder).filePath(name);
    if (!LoadedFonts.AddData(path, *bytes))
        return false;
    QFile file(path);
    // A short write counts as a failure. The partial file goes and RemoveLast takes back the font
    // just added from memory, so the loaded fonts match the folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(*bytes) != bytes->size()) {
        file.remove();
        LoadedFonts.RemoveLast();
    }
    return true;
}

void TSkinTarget::ApplyCursors(const TSkinIni& ini, const TSkinArchive& archive)
{
    for (const TCursorKey& key : kCursorKeys)
        LoadSkinCursor(key.Role, ini.Text(QStringLiteral("cursors"), QString::fromLatin1(key.Key)), archive);
}

// A name the archive does not hold, or a file that is no readable cursor, leaves the role with the
// cursor it had; neither is reported.
void TSkinTarget::LoadSkinCursor(TCursorRole role, const QString& name, const TSkinArchive& archive)
{
    const QByteArray* bytes = archive.Find(name);
    if (!bytes)
        return;
    if (FAhead) {
        const auto ahead = FAhead->Cursors.constFind(name.toLower());
        // Not among the decoded ones: the file is tried again below.
        if (ahead != FAhead->Cursors.constEnd()) {
            Cursors.Replace(role, *ahead);
            return;
        }
    }
    if (const auto cursor = TSkinCursor::FromFile(name, *bytes))
        Cursors.Replace(role, *cursor);
}

void TSkinTarget::LoadFonts()
{
    const QDir folder(FontsDir());
    // Hidden and system files are asked for by name of the flag, since a plain file listing would
    // leave out fonts marked so.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& file : files) {
        if (!file.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive))
            continue;
        // A line, not a box: the file stays in the folder and would ask again at every start.
        if (!LoadedFonts.Add(folder.filePath(file))) {
            // The temporary byte array lives until the whole call ends, so the pointer stays good
            // while the line is printed.
            std::fprintf(stderr, "%s\n",
                         (QStringLiteral("Ошибка загрузки шрифта ") + file).toUtf8().constData());
        }
    }
}

void TSkinTarget::UnLoadFonts()
{
    LoadedFonts.RemoveAll([this](const QString& text) { ShowSkinMessage(text); });
}

void TSkinTarget::UnLoadRegions()
{
    // Empties this list only; the window's present shape is not changed.
    RegionHandles.clear();
}

void TSkinTarget::SetLanguage()
{
    // Buttons and hint keys are matched by index, so both arrays must keep one order. An empty
    // slot is skipped here, while ReadSkinButton throws for it.
    for (int i = 0; i < kSkinButtonCount; ++i)
        if (SkinButtons[i])
            SkinButtons[i]->setToolTip(LanguageText(QString::fromLatin1(kSkinButtons[i].HintKey)));
}

void TSkinTarget::PaintBackground(QPainter& painter)
{
    QWidget* window = SkinWindow();
    painter.setClipRegion(TWindowOutline::PaintArea(*window));
    // Black shows wherever the picture is smaller than the window, and everywhere within the clip
    // before a picture is loaded.
    painter.fillRect(window->rect(), Qt::black);
    if (!MainPicture.isNull())
        painter.drawImage(0, 0, MainPicture);
}
