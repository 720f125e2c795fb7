/*
 * Checks how language files in CP1251 become a table of texts looked up by key. Each test writes
 * its .lng files into a temporary folder of its own, lets the Language object built on that folder
 * load them by bare file name, and then asks for texts. A key without a text reads as an empty
 * string, so a lost entry and a failed load look the same to the caller.
 */
#include "TLanguage.h"

#include "Cp1251Text.h"
#include "Printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TLanguageTest : public testing::Test
{
protected:
    void Write(const QString& name, const QString& text)
    {
        const std::string bytes = ToCp1251(text);
        QFile file(Dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    QTemporaryDir Dir;
    // Must stay below Dir: members are built in order of declaration, and this one needs the
    // folder's path.
    TLanguage Language{Dir.path()};
};

TEST_F(TLanguageTest, ReadsSectionMainByProfileRules)
{
    Write("Russian.lng", QStringLiteral("[other]\r\n"
                                        "but_quit=not this one\r\n"
                                        "[Main]\r\n"
                                        "; comment\r\n"
                                        "but_quit =  Выход  \r\n"
                                        "msg_connected=Соединён с %address=port\r\n"
                                        "sysbut_ok=\r\n"
                                        "sysbut_cancel=\"Отмена\"\r\n"
                                        "BUT_QUIT=second\r\n"
                                        "sts_away=\"a=b\"\r\n"
                                        "[MAIN]\r\n"
                                        "usr_2=later section\r\n"));
    Language.Load("Russian.lng");
    struct Case
    {
        const char* Key;
        QString Expected;
    };
    // The first but_quit of the first [Main] wins over the later BUT_QUIT, and lookup ignores
    // case. A value ends at a further equals sign, even inside quotes, so msg_connected loses
    // =port and sts_away comes out as a. The second [MAIN] section is not merged in, which leaves
    // usr_2 empty.
    const Case cases[] = {
        {"but_quit", QStringLiteral("Выход")},
        {"BUT_QUIT", QStringLiteral("Выход")},
        {"msg_connected", QStringLiteral("Соединён с %address")},
        {"sysbut_ok", ""},
        {"sysbut_cancel", QStringLiteral("Отмена")},
        {"sts_away", "a"},
        {"usr_2", ""},
        {"absent", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(Language.GetText(c.Key), c.Expected);
    }
}

TEST_F(TLanguageTest, EachLoadReplacesTheWholeTable)
{
    // Two.lng lists the same keys in the opposite order, so a position remembered from One.lng
    // would give the wrong text.
    Write("One.lng", "[main]\nbut_quit=Quit\nbut_sleep=Sleep\n");
    Write("Two.lng", "[main]\nbut_sleep=Doze\nbut_quit=Leave\n");
    Write("Empty.lng", "[other]\nbut_quit=Quit\n");
    Language.Load("One.lng");
    Language.Load("Two.lng");
    EXPECT_EQ(Language.GetText("but_quit"), "Leave");
    EXPECT_EQ(Language.GetText("but_sleep"), "Doze");
    Language.Load("Empty.lng");
    EXPECT_EQ(Language.GetText("but_quit"), "");
    Language.Load("One.lng");
    // A file that does not exist also empties the table, so the Quit just loaded is gone.
    Language.Load("Nowhere.lng");
    EXPECT_EQ(Language.GetText("but_quit"), "");
}

} // namespace
