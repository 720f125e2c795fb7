#pragma once

#include <QString>

// The Windows faces the skins and settings name resolve to installed faces of the same metrics.
// Faces found in wineFontFolder are added to the application first. Call once at start.
void InstallFontSubstitutions(const QString& wineFontFolder = QStringLiteral("/usr/share/wine/fonts"));
