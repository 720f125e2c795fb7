#pragma once

#include <QString>

#include <string>
#include <string_view>

// Qt side of the cp1251 boundary: wire and file bytes in, QString out, and back.
QString FromCp1251(std::string_view bytes);
std::string ToCp1251(const QString& text);
