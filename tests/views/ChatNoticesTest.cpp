/*
 * Checks the texts of the chat notices against a small language file that the fixture writes and
 * loads before each test. Each notice is looked up in the loaded language and its placeholders are
 * filled with the given address, nick or message.
 */
#include "ChatNotices.h"

#include "Cp1251Text.h"
#include "Printers.h"
#include "TLanguage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ChatNoticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(FDir.filePath("Test.lng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString text = "[main]\n"
                             "msg_connecting=Соединение...\n"
                             "msg_connected=Соединено с %address (%address)\n"
                             "msg_requestfrom=%name просит внимания\n"
                             "msg_requestto=Запрос для %name\n"
                             "msg_privatefrom=%name: %message\n"
                             "msg_privateto=для %name: %message\n";
        // The language file is written in cp1251, so the text is encoded by hand instead of
        // letting Qt write UTF-8.
        const std::string bytes = ToCp1251(text);
        file.write(bytes.data(), qint64(bytes.size()));
        file.close();
        FLanguage.Load("Test.lng");
    }

    // FDir has to stay declared before FLanguage, whose initialiser takes the directory's path.
    QTemporaryDir FDir;
    TLanguage FLanguage{FDir.path()};
};

TEST_F(ChatNoticesTest, FillsEveryPlaceholderNameFirst)
{
    EXPECT_EQ(ChatNotices::Connecting(FLanguage), "Соединение...");
    // The template names %address twice, and both places must be filled.
    EXPECT_EQ(ChatNotices::Connected(FLanguage, "127.0.0.1"), "Соединено с 127.0.0.1 (127.0.0.1)");
    // The file above has no text for a disconnect, so the notice comes out empty.
    EXPECT_EQ(ChatNotices::Disconnected(FLanguage), "");
    EXPECT_EQ(ChatNotices::RequestFrom(FLanguage, "Аня"), "Аня просит внимания");
    EXPECT_EQ(ChatNotices::RequestTo(FLanguage, "Ann"), "Запрос для Ann");
    EXPECT_EQ(ChatNotices::PrivateFrom(FLanguage, "Ann", "привет"), "Ann: привет");
    // A nick holding "%message" gets the message too, since the name goes in first.
    EXPECT_EQ(ChatNotices::PrivateTo(FLanguage, "%message", "hi"), "для hi: hi");
    // A message holding "%name" stays as typed.
    EXPECT_EQ(ChatNotices::PrivateFrom(FLanguage, "Ann", "%name"), "Ann: %name");
}

} // namespace
