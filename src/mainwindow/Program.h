#pragma once

#include <QString>

#include <functional>

class TfrmMain;

// The program entry: application, splash, main window, message loop. programDir empty means the
// executable's folder. started runs once the tray icon is up and the first turn of the loop began.
int RunProgram(int& argc, char** argv, const QString& programDir = {},
               const std::function<void(TfrmMain&)>& started = {});
