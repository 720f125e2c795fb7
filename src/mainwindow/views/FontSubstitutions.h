#pragma once

#include <QString>

// The Windows faces the skins and settings name resolve to installed faces of the same metrics.
// Small Fonts is added from wineFontFolder when there. Call once at start, after the application.
void InstallFontSubstitutions(const QString& wineFontFolder = QStringLiteral("/usr/share/wine/fonts"));
