#include "LinkDetector.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

QStringList Links(const QString& text)
{
    QStringList found;
    for (const TLink& link : FindLinks(text))
        found.append(text.mid(link.Start, link.Length));
    return found;
}

struct TCase
{
    const char* Text;
    QStringList Expected;
};

TEST(LinkDetectorTest, FindsOnlyTheFiveKindsAndCutsThemCleanly)
{
    const TCase cases[] = {
        {"see http://a.example/c.", {"http://a.example/c"}},
        {"https://x.org/p?q=1&r=2#f", {"https://x.org/p?q=1&r=2#f"}},
        {"get ftp://files.example/pub/a.zip now", {"ftp://files.example/pub/a.zip"}},
        {"write mailto:ann@example.org!", {"mailto:ann@example.org"}},
        {"www.example.com/path, and more", {"www.example.com/path"}},
        {"HTTP://LOUD.EXAMPLE and WWW.Example.COM", {"HTTP://LOUD.EXAMPLE", "WWW.Example.COM"}},
        {"(http://x.example/z)", {"http://x.example/z"}},
        {"http://en.wikipedia.org/wiki/A_(b)", {"http://en.wikipedia.org/wiki/A_(b)"}},
        {"\"http://q.example\"", {"http://q.example"}},
        {"Ann: http://a.example\nhttp://b.example", {"http://a.example", "http://b.example"}},
        {"сайт www.пример.рф тут", {"www.пример.рф"}},
        // Never links: other schemes, links glued to another scheme or word, prefixes alone.
        {"file:///etc/passwd", {}},
        {"javascript:alert(1)", {}},
        {"javascript:http://x.example", {}},
        {"file://www.evil.example/share", {}},
        {"myapp://do-something", {}},
        {"xwww.example.com", {}},
        {"data:text/html,<b>x</b>", {}},
        {"http:// www. mailto: https://", {}},
        {"", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Links(QString::fromUtf8(c.Text)), c.Expected);
    }
}

TEST(LinkDetectorTest, LinkUrlOpensOnlyAllowedSchemes)
{
    EXPECT_EQ(LinkUrl("www.example.com/a"), QUrl("http://www.example.com/a"));
    EXPECT_EQ(LinkUrl("https://x.org"), QUrl("https://x.org"));
    EXPECT_EQ(LinkUrl("mailto:ann@example.org"), QUrl("mailto:ann@example.org"));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "myapp://x", "http://",
                                "mailto:", "smb://host/share", "C:\\Windows\\calc.exe", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(LinkUrl(QString::fromLatin1(refused)).isValid());
    }
}

} // namespace
