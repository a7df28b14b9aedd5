// A site's cookie file: the one-line form, a Netscape file, what is not a cookie, and a
// file others may read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "scan/cookie_file.h"
#include "scan/files.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::TempDir;

// Puts text in a new cookie file for the site "novel", gives it the wanted mode and reads it back
// for one fixed host. That host fills the first field of lines made from the one-line form.
SiteCookies ReadWritten(const TempDir& dir, const std::string& text, mode_t mode = 0600)
{
    const std::string path = CookieFilePath(dir.root(), "novel");
    MakeFolders(dir.root() + "cookies");
    // The mode is set after the write, by chmod, so neither the umask nor the mode the write
    // itself gives decides the outcome.
    WriteFileAtomic(path, text);
    ::chmod(path.c_str(), mode);
    return ReadCookieFile(path, "www.novel.example");
}

TEST(CookieFile, BothFormsBecomeLinesOfTheStore)
{
    // The first five of a Netscape line's seven tab-separated fields: host, no subdomains, path,
    // not HTTPS only, and 0 for a session cookie. A pair sid=abc then adds "sid\tabc\n".
    const std::string forHost = "www.novel.example\tFALSE\t/\tFALSE\t0\t";
    const std::string netscape = "# Netscape HTTP Cookie File\n"
                                 ".novel.example\tTRUE\t/\tFALSE\t2000000000\tsid\tabc\n"
                                 "#HttpOnly_www.novel.example\tFALSE\t/\tTRUE\t0\ttoken\tx=y\n";
    struct Case {
        const char* what;
        std::string text;
        std::string lines;
    };
    // Blanks around a name or value go and empty pieces between semicolons are skipped, so ";;"
    // adds no line. Only the first "=" splits, so "sid=abc=" keeps the value "abc=". In the
    // Netscape file the "#HttpOnly_" line is a cookie despite its "#", and just the heading is
    // dropped.
    const Case cases[] = {
        { "one line", "sid=abc; theme = dark ;;\n", forHost + "sid\tabc\n" + forHost + "theme\tdark\n" },
        { "pasted with the header's name, CR LF", "Cookie: sid=abc=\r\n", forHost + "sid\tabc=\n" },
        { "comments and blank lines around it", "# from the browser\n\n  sid=abc\n", forHost + "sid\tabc\n" },
        { "a Netscape file", netscape, netscape.substr(netscape.find('\n') + 1) },
        { "an empty file", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const SiteCookies cookies = ReadWritten(dir, c.text);
        EXPECT_EQ(cookies.error, "");
        EXPECT_EQ(cookies.warning, "");
        EXPECT_EQ(cookies.lines, c.lines);
    }
}

TEST(CookieFile, WhatIsNotACookieIsNamedByItsLineWithoutItsText)
{
    struct Case {
        const char* what;
        std::string text;
        std::string error; // after the path
    };
    // Each text holds the word "secret", so the search below notices an error that quotes the
    // file.
    const Case cases[] = {
        { "a pair without =", "sid=abc; secretvalue\n", ":1: not a cookie" },
        { "two lines of pairs", "sid=abc\nsecret=def\n", ":2: not a cookie" },
        { "a short Netscape line", ".novel.example\tTRUE\t/\tsecret\n", ":1: not a cookie" },
        { "a control byte", "sid=ab\x01secret\n", ":1: not a cookie" },
        { "both forms", "sid=abc\n.novel.example\tTRUE\t/\tFALSE\t0\tsecret\tv\n", ": holds both" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const SiteCookies cookies = ReadWritten(dir, c.text);
        // Only the start of the error is compared, so words after the expected part are free. An
        // error that is too short still fails, as substr then returns all of it.
        EXPECT_EQ(cookies.error.substr(0, CookieFilePath(dir.root(), "novel").size() + c.error.size()),
            CookieFilePath(dir.root(), "novel") + c.error);
        EXPECT_EQ(cookies.error.find("secret"), std::string::npos) << cookies.error;
        // One bad line refuses the whole file, even when a good pair such as sid=abc stands before
        // it.
        EXPECT_EQ(cookies.lines, "");
    }
}

TEST(CookieFile, AFileOthersMayReadIsUsedWithAWarning)
{
    TempDir dir;
    const SiteCookies cookies = ReadWritten(dir, "sid=secret\n", 0644);
    EXPECT_NE(cookies.lines, "");
    EXPECT_EQ(
        cookies.warning, CookieFilePath(dir.root(), "novel") + " holds a login and others may read it: chmod 600 it");
    EXPECT_EQ(cookies.warning.find("secret"), std::string::npos);

    // No file was written for "other": a missing file means no cookies, not an error.
    const SiteCookies none = ReadCookieFile(CookieFilePath(dir.root(), "other"), "www.novel.example");
    EXPECT_EQ(none.lines + none.warning + none.error, "");
}

} // namespace
} // namespace shuhai
