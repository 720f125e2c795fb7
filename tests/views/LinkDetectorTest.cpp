/*
 * Checks the two halves of link handling: FindLinks, which marks the links in a chat line, and
 * LinkUrl, which turns a link's text into the URL to open. The tests are tables of inputs and
 * expected results. LinkUrl gives an invalid URL for text it refuses, so callers can test the
 * result before opening it.
 */
#include "LinkDetector.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

QStringList Links(const QString& text)
{
    QStringList found;
    // Start and Length count UTF-16 units of the same text, so they can be passed to mid as they
    // are, also after Cyrillic letters.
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

TEST(LinkDetectorTest, AMailLinkKeepsOnlyItsAddressSubjectAndBody)
{
    // Each pair holds the link and the URL expected from it. Field names match whatever their
    // case, so "Body" stays, while cc, bcc and to are dropped. In the encoded case "subj%65ct"
    // reads as "subject", and as the first of the two subjects it wins with the value "a".
    const std::pair<const char*, const char*> cases[] = {
        {"mailto:ann@example.org?attach=/etc/passwd", "mailto:ann@example.org"},
        {"mailto:ann@example.org?subject=Hi%20there&attach=/etc/passwd&body=see%26you",
         "mailto:ann@example.org?subject=Hi%20there&body=see%26you"},
        {"mailto:ann@example.org?Body=x&cc=eve@example.org&bcc=eve@example.org&to=eve@example.org",
         "mailto:ann@example.org?Body=x"},
        // Encoded names are the same names to a mail program; a repeated field could smuggle a second body.
        {"mailto:ann@example.org?%61ttach=/etc/passwd&subj%65ct=a&subject=b",
         "mailto:ann@example.org?subject=a"},
        {"mailto:ann@example.org,bob@example.org?attach", "mailto:ann@example.org,bob@example.org"},
        {"mailto:ann@example.org#attach=/etc/passwd", "mailto:ann@example.org"},
        // An encoded "?" stays part of the address, never starts fields.
        {"mailto:ann@example.org%3Fattach=/etc/passwd", "mailto:ann@example.org%3Fattach=/etc/passwd"},
    };
    for (const auto& [link, opened] : cases) {
        SCOPED_TRACE(link);
        // Comparing the fully encoded form keeps %20 and %26 visible; a decoded "&" in the body
        // would look like the start of a new field.
        EXPECT_EQ(LinkUrl(QString::fromLatin1(link)).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(opened));
    }
    // A mail link without an address is refused even though it has a field.
    EXPECT_FALSE(LinkUrl("mailto:?attach=/etc/passwd").isValid());
}

TEST(LinkDetectorTest, ALinkThatRunsIntoACutIsNoLink)
{
    const QString text = "see http://a.example/x and http://b.example/long";
    // Passing true says that the text was cut at its end. The second link reaches that end and may
    // be incomplete, so one link is left; a blank after it proves it complete, and both count.
    EXPECT_EQ(FindLinks(text, true).size(), 1);
    EXPECT_EQ(FindLinks(text + " ", true).size(), 2);
    EXPECT_EQ(FindLinks(text, false).size(), 2);
}

} // namespace
