/*
 * Holds an INI text as a list of lines, each keeping its text beside its parsed kind, name and
 * value. The constructor and FromData fill the list through Parse; lookups walk it from the top
 * without an index, and writes replace or insert lines in memory. Nothing reaches the disk until
 * UpdateFile, which turns the lines back into bytes with ToData, writes them to a temporary file
 * and renames that over the target.
 */
#include "TIniFile.h"

#include "Cp1251Text.h"
#include "TSettingsError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break inside a name or value would add lines to the file and set other keys.
QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString ProfileValue(const QString& raw)
{
    QString value = TrimBlanks(raw);
    // Blanks are trimmed before the quotes are taken off, so those inside the quotes survive. The
    // size test keeps a lone quote from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(TIniFile::kMaxValueLength);
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(bytes.size())) {
        // write may take only part of the bytes or be interrupted by a signal; the loop goes on
        // from `done` in both cases. A result of 0 counts as failure, as it could otherwise repeat
        // without end.
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size()) - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable, as the directory entry is separate from the file's contents.
// Failure is ignored because the new file is already in place.
void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName))
{
    QFile file(FFileName);
    if (file.open(QIODevice::ReadOnly))
        Parse(file.readAll());
}

TIniFile TIniFile::FromData(const QByteArray& bytes)
{
    TIniFile ini;
    ini.Parse(bytes);
    return ini;
}

void TIniFile::Parse(const QByteArray& bytes)
{
    const QString text =
        FromCp1251(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        FLines.push_back(ParseLine(text.mid(start, end - start)));
        // CR LF counts as one break, while a lone CR or LF also ends a line. A break at the very
        // end adds no empty line.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

TIniFile::TLine TIniFile::ParseLine(const QString& text)
{
    TLine line{text, TLineKind::Other, {}, {}};
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty() || trimmed.front() == u';')
        return line;
    if (trimmed.front() == u'[') {
        const qsizetype close = trimmed.indexOf(u']');
        line.Kind = TLineKind::Section;
        line.Name = TrimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
        return line;
    }
    // A line without '=' is a key with an empty value, so ReadString returns empty for it, not the
    // default.
    const qsizetype equals = text.indexOf(u'=');
    line.Kind = TLineKind::Key;
    line.Name = TrimBlanks(equals < 0 ? text : text.left(equals));
    line.Value = equals < 0 ? QString() : text.mid(equals + 1);
    return line;
}

bool TIniFile::FindSection(const QString& section, TRange& range) const
{
    // Stops at the first header of that name, so keys under a later repeat are not seen by
    // FindKey, ReadSection or WriteString.
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        if (FLines[i].Kind != TLineKind::Section || !SameName(FLines[i].Name, section))
            continue;
        std::size_t end = i + 1;
        while (end < FLines.size() && FLines[end].Kind != TLineKind::Section)
            ++end;
        range = {i + 1, end};
        return true;
    }
    return false;
}

const TIniFile::TLine* TIniFile::FindKey(const QString& section, const QString& key) const
{
    TRange range{};
    if (!FindSection(section, range))
        return nullptr;
    for (std::size_t i = range.Begin; i < range.End; ++i)
        if (FLines[i].Kind == TLineKind::Key && SameName(FLines[i].Name, key))
            return &FLines[i];
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const TLine* line = FindKey(section, key);
    return line ? ProfileValue(line->Value) : defaultValue;
}

bool TIniFile::SectionExists(const QString& section) const
{
    TRange range{};
    return FindSection(section, range);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    TRange range{};
    if (FindSection(section, range)) {
        for (std::size_t i = range.Begin; i < range.End; ++i)
            if (FLines[i].Kind == TLineKind::Key)
                keys.append(FLines[i].Name);
    }
    return keys;
}

QStringList TIniFile::Sections() const
{
    QStringList sections;
    for (const TLine& line : FLines)
        if (line.Kind == TLineKind::Section)
            sections.append(line.Name);
    return sections;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString safeSection = TrimBlanks(OneLine(section));
    const QString safeKey = TrimBlanks(OneLine(key));
    const QString safeValue = OneLine(value);
    TRange range{};
    if (!FindSection(safeSection, range)) {
        if (!FLines.empty() && !TrimBlanks(FLines.back().Text).isEmpty())
            FLines.push_back(ParseLine(QString()));
        FLines.push_back(ParseLine(u'[' + safeSection + u']'));
        FLines.push_back(ParseLine(safeKey + u'=' + safeValue));
        return;
    }
    std::size_t insertAt = range.Begin;
    for (std::size_t i = range.Begin; i < range.End; ++i) {
        TLine& line = FLines[i];
        if (line.Kind == TLineKind::Key && SameName(line.Name, safeKey)) {
            // Keeps the file's spelling of the name but drops the blanks around it: " Nick = a"
            // becomes "Nick=b".
            line = ParseLine(line.Name + u'=' + safeValue);
            return;
        }
        // Blank lines before the next header stay below the new key: with [A], x=1, a blank and
        // [B], the range is {1, 3} and the key goes in at 2.
        if (!TrimBlanks(line.Text).isEmpty())
            insertAt = i + 1;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  ParseLine(safeKey + u'=' + safeValue));
}

void TIniFile::EraseSection(const QString& section)
{
    std::vector<TLine> kept;
    bool erasing = false;
    for (TLine& line : FLines) {
        // Decided anew at each header, so every repeat of the section goes, while lines before the
        // first header are kept.
        if (line.Kind == TLineKind::Section)
            erasing = SameName(line.Name, section);
        if (!erasing)
            kept.push_back(std::move(line));
    }
    FLines = std::move(kept);
}

QByteArray TIniFile::ToData() const
{
    QString text;
    for (const TLine& line : FLines)
        text += line.Text + QStringLiteral("\r\n");
    const std::string bytes = ToCp1251(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// QSaveFile was seen to report success after a short write on a full disk, so every byte is checked
// and synced here before the rename replaces the old file.
void TIniFile::UpdateFile() const
{
    const TSettingsError error(QStringLiteral("Unable to write to %1").arg(FFileName));
    if (FFileName.isEmpty())
        throw error;
    const QByteArray target = QFile::encodeName(FFileName);
    // mkstemp fills in the X's in place. The same folder keeps both names on one file system,
    // which rename needs.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw error;
    // mkstemp creates the file for its owner only, so the old file's mode is copied, or 0644 given
    // to a new one.
    struct stat old = {};
    ::fchmod(fd, ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // Synced before the rename, so that the target's name does not pass to contents still
    // unstored. The close below runs even after a failed write, to free the descriptor.
    const bool written = WriteAll(fd, ToData()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        throw error;
    }
    const qsizetype slash = target.lastIndexOf('/');
    // The folder of "/etc/a.ini" is "/etc", that of "/a.ini" is "/", and a bare "a.ini" gives an
    // empty name, opened as ".".
    SyncFolder(slash < 0 ? QByteArray() : target.left(slash == 0 ? 1 : slash));
}
