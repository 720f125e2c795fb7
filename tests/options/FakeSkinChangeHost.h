/*
 * Logs the steps of a skin change in order and lets a test make chosen packages fail, so both the
 * normal course and the fallback can be followed in one list.
 */
#pragma once

#include "TSkinChangeHost.h"

#include <QStringList>

#include <set>
#include <stdexcept>

// Records the steps of a skin change in the shared call log; the packages in FailingSkins throw.
class FakeSkinChangeHost : public TSkinChangeHost
{
public:
    explicit FakeSkinChangeHost(QStringList& calls) : Calls(calls) {}

    void SaveButtonStates() override { Calls << QStringLiteral("SaveButtonStates"); }
    void RestoreButtonStates() override { Calls << QStringLiteral("RestoreButtonStates"); }
    void ShowSkinWaitWindow() override { Calls << QStringLiteral("ShowSkinWaitWindow"); }
    void FreeSkinWaitWindow() override { Calls << QStringLiteral("FreeSkinWaitWindow"); }
    void UnLoadRegions() override { Calls << QStringLiteral("UnLoadRegions"); }
    void LoadSkin(const QString& packageFile) override
    {
        // The attempt is logged before it can throw, so the log also holds the loads that failed.
        // Names are compared with their case.
        Calls << QStringLiteral("LoadSkin ") + packageFile;
        if (FailingSkins.count(packageFile))
            throw std::runtime_error("broken package");
    }
    void RepaintMain() override { Calls << QStringLiteral("RepaintMain"); }

    std::set<QString> FailingSkins;
    // Refers to the list the other fakes write to, which must outlive this object.
    QStringList& Calls;
};
