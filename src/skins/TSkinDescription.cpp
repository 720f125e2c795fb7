/*
 * Fills a TSkinDescription from an unpacked package, going on past values that fail. Read looks up
 * skin.ini and takes TReading through its sections; values that may fail are read inside a Step,
 * which turns a TSkinError into a line of Errors and lets the next one run. Form has to go first,
 * because Buttons and Layout check their places against the size it stores. Missing fonts and
 * cursors go to Notes instead, so they do not change what Applies answers.
 */
#include "TSkinDescription.h"

#include "SkinGeometry.h"
#include "TPictureDecoder.h"
#include "TSkinArchive.h"
#include "TSkinCursor.h"
#include "TSkinError.h"
#include "TSkinIni.h"

#include <functional>

// The index here is the index into Buttons, and the text is the key in the ini, so order and
// spelling both matter. With fewer than kButtons names the rest would be null pointers.
const std::array<const char*, TSkinDescription::kButtons> TSkinDescription::kButtonNames = {
    "Request",       "Ignore",        "Private",       "Connect",     "Disconnect", "Sleep",
    "CreateChannel", "ChangeChannel", "DeleteChannel", "PostMessage", "Quit",       "Options",
    "Plugins",       "Whisper",       "Shout",         "Think",       "Minimize",
};

namespace {

const QString kMain = QStringLiteral("main");

// Holds references only, so it is meant to live no longer than the call to Read that creates it.
class TReading
{
public:
    TReading(const TSkinArchive& archive, const TSkinIni& ini, TSkinDescription& into)
        : FArchive(archive), FIni(ini), FInto(into)
    {
    }

    // Only TSkinError is caught. The steps assign after their reader has returned, so a failing
    // value leaves the field's default: FontHeight, for one, stays 10.
    void Step(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const TSkinError& error) {
            FInto.Errors.append(error.Message());
        }
    }

    const QByteArray& Entry(const QString& section, const QString& key, const QString& name) const
    {
        const QByteArray* bytes = FArchive.Find(name);
        // Fail must not return, since bytes is dereferenced right after. The reference handed out
        // points into the archive.
        if (!bytes)
            TSkinIni::Fail(section, key, name, QStringLiteral("no such file in the package"));
        return *bytes;
    }

    QImage Picture(const QString& key) const
    {
        const QString name = FIni.FileName(kMain, key);
        // The type is judged by the name before the lookup, so an unsupported name is reported as
        // such even when the file is missing too.
        if (!TPictureDecoder::IsSupported(name))
            TSkinIni::Fail(kMain, key, name, QStringLiteral("unsupported picture type"));
        return TPictureDecoder::Picture(name, Entry(kMain, key, name));
    }

    // The places are checked against the window's size, or the largest window when that is broken.
    QSize Bounds() const { return FInto.Form.isValid() ? FInto.Form : QSize(kMaxSkinSize, kMaxSkinSize); }

    void Form()
    {
        // On failure the default QSize stays, which is invalid, and that is what sends Bounds to
        // the largest window.
        Step([&] { FInto.Form = ReadSkinForm(FIni); });
    }

    void Buttons()
    {
        const QString section = QStringLiteral("buttons");
        for (int i = 0; i < TSkinDescription::kButtons; ++i) {
            const QString name = QString::fromLatin1(TSkinDescription::kButtonNames[i]);
            // Place and strip have a Step each, so one button can report both problems, and 17
            // buttons up to 34.
            Step([&] { FInto.Buttons[i].Place = ReadSkinButtonPlace(FIni, name, Bounds()); });
            Step([&] {
                const QString file = FIni.FileName(section, name);
                FInto.Buttons[i].Strip = TPictureDecoder::Bitmap(file, Entry(section, name, file));
            });
        }
    }

    void Layout()
    {
        Step([&] { FInto.Outline = BuildMainRegion(FIni.Text(kMain, QStringLiteral("MainRegion"))); });
        Step([&] { FInto.ChatArea = ReadSkinChatArea(FIni, Bounds()); });
        Step([&] {
            // Both values come from one read, so a failure leaves both at their defaults.
            const TSkinMessageLine line = ReadSkinMessageLine(FIni, Bounds());
            FInto.MessageLine = line.Place;
            FInto.MessageFontSize = line.FontSize;
        });
    }

    void Options()
    {
        const QString section = QStringLiteral("options");
        FInto.Color = FIni.ColorOr(section, QStringLiteral("Color"), 0xFFFFFF);
        FInto.SelectedColor = FIni.ColorOr(section, QStringLiteral("SelectedColor"), 0x00FFFF);
        FInto.BackgroundColor = FIni.ColorOr(section, QStringLiteral("BackgroundColor"), 0);
        const QString fontName = FIni.Text(section, QStringLiteral("FontName"));
        // Without this test an empty name would overwrite the default font.
        FInto.FontName = fontName.isEmpty() ? QStringLiteral("Arial") : fontName;
        Step([&] { FInto.FontHeight = ReadSkinFontHeight(FIni); });
    }

    void Pictures()
    {
        Step([&] { FInto.Wall = Picture(QStringLiteral("Wall")); });
        Step([&] { FInto.Main = Picture(QStringLiteral("Main")); });
        Step([&] { FInto.Splitter = Picture(QStringLiteral("Splitter")); });
        Step([&] { FInto.SplitterWidth = ReadSkinSplitterWidth(FIni); });
    }

    void FontsAndCursors()
    {
        for (const QString& name : FIni.FontFiles()) {
            // Recorded whether or not the package holds it; only a non-empty name that is not
            // found adds a note.
            FInto.FontFiles.append(name);
            if (!name.isEmpty() && !FArchive.Contains(name))
                FInto.Notes.append(QStringLiteral("[Fonts] \"%1\": no such file, not copied").arg(name));
        }
        for (const char* key : {"Normal", "Working", "Busy", "Text", "Unavailable", "Link", "Split"}) {
            const QString name = FIni.Text(QStringLiteral("cursors"), QString::fromLatin1(key));
            const QByteArray* bytes = FArchive.Find(name);
            // Find gives null for an empty name, so the first test keeps a cursor left blank out
            // of the notes. The null test must precede the decoding, whose result is dropped: only
            // success counts here.
            if (!name.isEmpty() && (!bytes || !TSkinCursor::FromFile(name, *bytes))) {
                FInto.Notes.append(
                    QStringLiteral("[cursors] %1 = \"%2\": does not load, the cursor stays").arg(key, name));
            }
        }
    }

private:
    const TSkinArchive& FArchive;
    const TSkinIni& FIni;
    TSkinDescription& FInto;
};

} // namespace

TSkinDescription TSkinDescription::Read(const TSkinArchive& archive)
{
    TSkinDescription description;
    const QByteArray* bytes = archive.Find(QStringLiteral("skin.ini"));
    if (!bytes) {
        // Nothing else can be read without it, so this is the single error and the other fields
        // keep their defaults.
        description.Errors.append(QStringLiteral("the package holds no skin.ini"));
        return description;
    }
    const TSkinIni ini(*bytes);
    TReading reading(archive, ini, description);
    reading.Form();
    reading.Buttons();
    reading.Layout();
    reading.Options();
    reading.Pictures();
    reading.FontsAndCursors();
    return description;
}
