#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// A skin package read into memory: the program's private scratch, so unpacking never writes into the
// skins folder. Entries are known by their bare file name, matched regardless of case; the later of two
// entries with the same bare name wins, as when both were unpacked into one folder.
class TSkinArchive
{
public:
    static constexpr qint64 kMaxTotalBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 kMaxEntries = 1000;

    using TProgress = std::function<void(int percent)>;
    // Which bare names to read (lower case); empty reads every entry.
    using TSelection = QStringList;

    // Throws TSkinError for a missing or unreadable archive, a truncated entry, or one over the limits.
    static TSkinArchive Open(const QString& path, const TSelection& selection = {},
                             const TProgress& progress = {});
    static TSkinArchive FromData(const QByteArray& zip, const TSelection& selection = {},
                                 const TProgress& progress = {});

    // A name as skin.ini gives it. A name with a folder part names no entry.
    const QByteArray* Find(const QString& name) const;
    bool Contains(const QString& name) const { return Find(name) != nullptr; }
    // The bare names of the entries read, as the archive spells them, in archive order.
    const QStringList& EntryNames() const { return FEntryNames; }
    // Entries left out as unsafe: empty, "." or "..", control bytes, symbolic links.
    int SkippedEntries() const { return FSkipped; }
    qint64 TotalBytes() const { return FTotalBytes; }

    // A value naming a file of the package, with no folder or drive part.
    static bool IsBareName(const QString& name);

private:
    struct TReader;

    QHash<QString, QByteArray> FEntries;
    QStringList FEntryNames;
    int FSkipped = 0;
    qint64 FTotalBytes = 0;
};
