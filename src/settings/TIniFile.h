#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// An INI file read and written by the Windows profile rules: names match regardless of case, the first
// occurrence counts, values lose surrounding blanks and one pair of quotes and stop at 2047 characters.
// Cp1251 on disk. Writing keeps every line it does not change, comments included.
class TIniFile
{
public:
    static constexpr qsizetype kMaxValueLength = 2047;

    // A missing or unreadable file reads as empty.
    explicit TIniFile(QString fileName);
    // For an INI text that lives elsewhere (inside an archive); UpdateFile is refused.
    static TIniFile FromData(const QByteArray& bytes);

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Key names of the section in file order, repeats included.
    QStringList ReadSection(const QString& section) const;
    QStringList Sections() const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    // Removes every section of that name with all its lines.
    void EraseSection(const QString& section);

    QByteArray ToData() const;
    // Atomic: a temporary file beside the target, then rename. Throws TSettingsError.
    void UpdateFile() const;
    const QString& FileName() const { return FFileName; }

private:
    enum class TLineKind
    {
        Other,
        Section,
        Key
    };
    struct TLine
    {
        QString Text;
        TLineKind Kind = TLineKind::Other;
        QString Name;
        QString Value; // raw text after the first '='
    };
    struct TRange
    {
        std::size_t Begin; // first line after the header
        std::size_t End;
    };

    TIniFile() = default;
    void Parse(const QByteArray& bytes);
    static TLine ParseLine(const QString& text);
    bool FindSection(const QString& section, TRange& range) const;
    const TLine* FindKey(const QString& section, const QString& key) const;

    QString FFileName;
    std::vector<TLine> FLines;
};
