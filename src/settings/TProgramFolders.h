#pragma once

#include <QString>

// Where the program finds what it ships and keeps what it writes. A writable Quillo2000.ini beside
// the program makes a portable folder that keeps everything; otherwise the shipped files are only
// read and the user's settings, skins and fonts go to the user's own folders.
class TProgramFolders
{
public:
    // The folders Locate decides between; tests give temporary ones.
    struct TBases
    {
        QString ProgramDir;       // the executable's folder
        QString InstalledDataDir; // the shipped data of an installed copy
        QString ConfigHome;       // $XDG_CONFIG_HOME
        QString DataHome;         // $XDG_DATA_HOME
    };

    // A folder given alone is a portable program folder.
    TProgramFolders(const QString& programDir);
    static TProgramFolders Locate(const TBases& bases);
    // The bases of this process: the executable's folder, dataFromProgram relative to it, and the XDG
    // folders of the environment.
    static TBases SystemBases(const QString& programDir, const QString& dataFromProgram);

    // Installed: gives the user a settings file of their own, copied from the shipped one, on the first
    // start. Empty when the settings can be saved, else the one sentence to tell the user.
    QString PrepareSettings() const;

    bool IsPortable() const { return FUserDir.isEmpty(); }
    // Where the settings are saved, and where they are read from: the shipped file while the user's
    // own does not exist.
    const QString& SettingsFile() const { return FSettingsFile; }
    QString SettingsSource() const;
    // Holds "Language", "Skins" and "avatars" as shipped, and in a portable folder "FONTS" too.
    const QString& ShippedDir() const { return FShippedDir; }
    // Holds the user's "Skins" and "FONTS"; empty in a portable folder.
    const QString& UserDir() const { return FUserDir; }

    static constexpr const char* kSettingsName = "Quillo2000.ini";
    static constexpr const char* kUserFolderName = "quillo2000";

private:
    TProgramFolders() = default;

    QString FSettingsFile;
    QString FShippedDir;
    QString FUserDir;
};
