#pragma once

#include <QString>
#include <QTemporaryDir>

#include <map>

// A program folder of its own for one test: settings, the built language files and avatars, and a
// small skin package written here, so tests never touch the real program folder.
class TestProgramFolder
{
public:
    // MainRegion of the written skin; the window's shape follows it.
    static constexpr const char* kMainRegion = "round(0,0,588,422,60,60)";
    static constexpr int kChatLeft = 8;
    static constexpr int kChatTop = 40;
    static constexpr int kChatWidth = 572;
    static constexpr int kChatHeight = 313;

    // settings overrides keys ("Main|Left") of the written Quillo2000.ini; an empty value leaves
    // the key out.
    explicit TestProgramFolder(const std::map<QString, QString>& settings = {});
    ~TestProgramFolder();

    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;

    QString Path() const { return FDir.path(); }
    QString SettingsFile() const { return FDir.filePath(QStringLiteral("Quillo2000.ini")); }
    // The raw value of a key as the file holds it now.
    QString StoredValue(const QString& key) const;
    // The packages the build ships, over the small one written here.
    void UseShippedSkins() const;
    // Writes a package that is not a ZIP archive.
    void WriteBrokenSkin(const QString& fileName) const;
    // From now on every write into the folder is refused, to root as well (a read-only bind mount;
    // for a user, the folder's mode). False when neither is possible here.
    bool MakeReadOnly();

private:
    void WriteSettings(const std::map<QString, QString>& overrides) const;
    void WriteSkin(const QString& fileName) const;
    void CopyBuilt(const QString& folder) const;

    QTemporaryDir FDir;
    bool FMounted = false;
    bool FLocked = false;
};
