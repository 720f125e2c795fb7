/*
 * Checks that a shared library can be opened at run time and its functions looked up by name, with
 * trouble reported as text. Failures run through one table: three libraries that do not open and
 * one that opens but lacks the function. The other tests call a function found in libm and ask
 * whether a library is already in the process.
 */
#include "TLateLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using TCos = double (*)(double);

// libm is on every system the program runs on; its SONAME and its cos are stable.
constexpr const char* kPresent = "libm.so.6";

TEST(LateLibraryTest, AMissingLibraryOrFunctionIsAReasonNotACrash)
{
    const std::filesystem::path notALibrary =
        std::filesystem::temp_directory_path() / "quillo-not-a-library.so";
    // The unnamed stream is destroyed at the end of this statement, so the text is written and the
    // file closed before the loop opens it as a library.
    std::ofstream(notALibrary) << "text, not an ELF file";
    struct TCase
    {
        const char* Name;
        std::string Library;
        bool Opens;
        const char* Error; // within Error()
    } const cases[] = {
        {"a SONAME that is not installed", "libquillo-absent.so.9", false, "libquillo-absent.so.9"},
        {"a path that does not exist", "/nonexistent/libquillosound.so", false,
         "/nonexistent/libquillosound.so"},
        {"a file that is no library", notALibrary.string(), false, "quillo-not-a-library.so"},
        {"a library without the function", kPresent, true, "libm.so.6 lacks quillo_absent"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLateLibrary library(c.Library);
        EXPECT_EQ(library.IsOpen(), c.Opens);
        // Looking up a function must also give null where the library did not open.
        EXPECT_EQ(library.Function<TCos>("quillo_absent"), nullptr);
        // The first problem stays the reason.
        EXPECT_EQ(library.Function<TCos>("quillo_absent_too"), nullptr);
        EXPECT_NE(library.Error().find(c.Error), std::string::npos) << library.Error();
        EXPECT_EQ(library.Error().find("quillo_absent_too"), std::string::npos) << library.Error();
    }
    std::filesystem::remove(notALibrary);
}

TEST(LateLibraryTest, AFunctionThatIsThereIsCalled)
{
    TLateLibrary library(kPresent);
    const TCos cosine = library.Function<TCos>("cos");
    // This has to be an assertion that ends the test, since the next line calls through the
    // pointer.
    ASSERT_NE(cosine, nullptr) << library.Error();
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(library.Error().empty()) << library.Error();
}

// The sound module's test sees it go from not loaded to loaded.
TEST(LateLibraryTest, IsLoadedAsksWithoutLoading)
{
    EXPECT_FALSE(TLateLibrary::IsLoaded("libquillo-absent.so.9"));
    EXPECT_TRUE(TLateLibrary::IsLoaded("libc.so.6"));
}

} // namespace
