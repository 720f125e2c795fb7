// The skin.ini grammar over arbitrary file bytes, and the window outline expression both as the file's
// [main] MainRegion and as the input's first line taken whole.
#include "FuzzCheck.h"
#include "FuzzGuiApp.h"
#include "RegionShapes.h"
#include "SkinGeometry.h"
#include "TMainRegion.h"
#include "TSkinError.h"
#include "TSkinIni.h"

#include <cstddef>
#include <cstdint>

namespace {
const QString kMain = QStringLiteral("main");

// Only TSkinError may leave the grammar; anything else crashes the run, as it would crash LoadSkin.
template <typename F> void Guarded(F&& read)
{
    try {
        read();
    } catch (const TSkinError& error) {
        Check(!error.Message().isEmpty());
    }
}

void CheckOutline(const QString& expression)
{
    QList<QRegion> made;
    Guarded([&] {
        const TMainRegion outline = BuildMainRegion(expression, &made);
        const QRect bounds = outline.Region.boundingRect();
        Check(bounds.isEmpty() || QRect(0, 0, kRegionClipSize, kRegionClipSize).contains(bounds));
        Check(outline.Kind != TMainRegion::TKind::NoChange || !expression.isEmpty() ||
              outline.Region.isEmpty());
    });
    Check(!made.isEmpty() && made.size() <= TMainRegion::kMaxExpressionLength + 2);
}
QSize FormOr(const TSkinIni& ini, QSize broken)
{
    try {
        return ReadSkinForm(ini);
    } catch (const TSkinError& error) {
        Check(!error.Message().isEmpty());
        return broken;
    }
}

// What passes the geometry rules fits the window it is placed in, whatever the numbers were.
void CheckGeometry(const TSkinIni& ini)
{
    const QSize form = FormOr(ini, QSize(kMaxSkinSize, kMaxSkinSize));
    const QRect window(QPoint(0, 0), form);
    Check(!window.isEmpty() && form.width() <= kMaxSkinSize && form.height() <= kMaxSkinSize);
    Guarded([&] { Check(window.contains(ReadSkinChatArea(ini, form))); });
    Guarded([&] {
        const TSkinMessageLine line = ReadSkinMessageLine(ini, form);
        Check(window.contains(line.Place) && line.FontSize >= 1 && line.FontSize <= kMaxSkinSize);
    });
    Guarded([&] { Check(window.contains(ReadSkinButtonPlace(ini, QStringLiteral("Request"), form))); });
    Guarded([&] { Check(ReadSkinSplitterWidth(ini) >= 1); });
    Guarded([&] { Check(ReadSkinFontHeight(ini) <= kMaxSkinSize); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureGuiApp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TSkinIni ini(bytes);
    CheckGeometry(ini);
    Guarded([&] { (void)ini.FileName(kMain, QStringLiteral("Main")); });
    Guarded([&] { (void)ini.FileName(QStringLiteral("buttons"), QStringLiteral("Quit")); });
    (void)ini.IntegerOr(kMain, QStringLiteral("SplitterWidth"), 8);
    (void)ini.ColorOr(QStringLiteral("options"), QStringLiteral("Color"), 0xFFFFFF);
    (void)ini.Text(QStringLiteral("Skin"), QStringLiteral("Name"));
    (void)ini.Text(QStringLiteral("cursors"), QStringLiteral("Normal"));
    (void)ini.FontFiles();
    CheckOutline(ini.Text(kMain, QStringLiteral("MainRegion")));
    const qsizetype line = bytes.indexOf('\n');
    CheckOutline(QString::fromLatin1(line < 0 ? bytes : bytes.left(line)));
    return 0;
}
