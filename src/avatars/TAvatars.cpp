#include "TAvatars.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {

QString LookupKey(const QString& name)
{
    return name.toCaseFolded();
}

// Case-insensitive with a case-sensitive tie-break, so the gallery's order is the same on every machine.
QStringList AvatarFiles(const QString& folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.gif")}, QDir::Files | QDir::Readable);
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return files;
}

} // namespace

TAvatars::TAvatars(const QString& folder) : WorkPicture(kAvatarSize, kAvatarSize, QImage::Format_RGB32)
{
    // Even listing the folder waits for the disk; the window is built meanwhile.
    FLoading = std::async(std::launch::async, [this, folder] {
        const QDir dir(folder);
        for (const QString& fileName : AvatarFiles(folder))
            AddFile(dir.filePath(fileName), fileName);
    });
}

void TAvatars::WaitLoaded() const
{
    if (FLoading.valid())
        FLoading.get();
}

const QList<QImage>& TAvatars::Images() const
{
    WaitLoaded();
    return FImages;
}

const QStringList& TAvatars::Names() const
{
    WaitLoaded();
    return FNames;
}

void TAvatars::AddFile(const QString& path, const QString& fileName)
{
    // The extension decides, never the content; the reader yields the first frame only.
    QImageReader reader(path, "gif");
    reader.setAutoDetectImageFormat(false);
    const QImage frame = reader.read();
    if (frame.isNull())
        return; // One unreadable picture must not cost the user the whole gallery.
    QImage cell(kAvatarSize, kAvatarSize, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, frame); // unscaled: a larger picture is cut at the right and bottom
    painter.end();

    const QString name = fileName.section(QLatin1Char('.'), 0, 0);
    if (!FFirstIndex.contains(LookupKey(name)))
        FFirstIndex.insert(LookupKey(name), FNames.size());
    FImages.append(cell);
    FNames.append(name);
}

int TAvatars::IndexOf(const QString& name) const
{
    WaitLoaded();
    return FFirstIndex.value(LookupKey(name), -1);
}

void TAvatars::Draw(QPainter& canvas, int x, int y, const QString& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return;
    canvas.fillRect(x, y, kAvatarSize, kAvatarSize, Qt::white);
    canvas.drawImage(x, y, Images().at(index));
}

const QImage* TAvatars::GetPicture(const QString& name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return nullptr;
    WorkPicture.fill(Qt::white);
    QPainter painter(&WorkPicture);
    painter.drawImage(0, 0, Images().at(index));
    return &WorkPicture;
}
