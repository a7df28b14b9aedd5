// shuhai-cli search-url and title, run as the real program.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include "scan/files.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;
namespace fs = std::filesystem;

// Runs the built program through the shell and checks its exit status, standard output and
// standard error. Each test gets its own temporary folder, whose hosts.txt gives three sites short
// test hosts, and TearDown removes it. File writes a search key or memo there and returns its
// path; Cli passes that path on, sends both output streams to files in the same folder and reads
// them back. Text goes in as GBK bytes in files, so the expected strings show how each site
// encodes it.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ActionsCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/shuhai-actions-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        WriteFileAtomic(Path("hosts.txt"), "HostBookSky=sky.test\nHostDangdang=dd.test\nHostXs8=xs8.test\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string File(const std::string& name, const std::string& bytes) const
    {
        WriteFileAtomic(Path(name), bytes);
        return Path(name);
    }

    // Runs shuhai-cli with the test's data folder and hosts; arguments are quoted for sh.
    CliRun Cli(const std::vector<std::string>& args) const
    {
        // Single quotes keep spaces and & from the shell. An argument must not hold a single quote
        // itself, since that would end the quoting.
        std::string command
            = std::string("'") + SHUHAI_CLI_PATH + "' --data-dir '" + dir_ + "' --hosts '" + Path("hosts.txt") + "'";
        for (const auto& a : args)
            command += " '" + a + "'";
        // Each run overwrites both files, but CliRun holds copies, so an earlier result stays
        // valid after the next run.
        command += " > '" + Path("out") + "' 2> '" + Path("err") + "'";
        CliRun run;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A program ended by a signal gives
        // -1, which matches no expected status.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadWholeFile(Path("out"));
        run.err = ReadWholeFile(Path("err"));
        return run;
    }

    std::string dir_;
};

TEST_F(ActionsCliTest, SearchUrlPrintsTheAddressAndANewline)
{
    const std::string book = File("book.key", G("书"));
    const std::string mixed = File("mixed.key", G("书 a&b"));
    const std::string empty = File("empty.key", "");
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // 书 is E4 B9 A6 in UTF-8 and CA E9 in GBK. Site 0 takes percent-encoded UTF-8, site 3 has
    // every GBK byte escaped, even plain letters (a becomes %61), and site 5 gets the GBK bytes
    // raw, as key1 for a title and key2 for an author. The fourth case puts the file before the
    // option.
    const Case cases[] = {
        { { "search-url", "0", "--title", book },
            "http://sky.test/Search.aspx?SearchType=ForBookName&BookName=%E4%B9%A6" },
        { { "search-url", "3", "--author", mixed }, "http://xs8.test/search.php?t=author&k=%CA%E9%20%61%26%62" },
        { { "search-url", "5", "--author", mixed },
            "http://dd.test/search.aspx?key=&selmusic=0&selmovie=0&key1=&key3=&key4=&key5=&catalog=01&SearchFromTop=1&"
            "key2=\xCA\xE9 a&b" },
        { { "search-url", "5", book, "--title" },
            "http://dd.test/search.aspx?key=&selmusic=0&selmovie=0&key1=&key3=&key4=&key5=&catalog=01&SearchFromTop=1&"
            "key1=\xCA\xE9" },
        { { "search-url", "0", "--author", empty }, "http://sky.test/Search.aspx?SearchType=ForAuthorName&BookName=" },
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.line + "\n");
    }
}

TEST_F(ActionsCliTest, SearchUrlRejectsBadArguments)
{
    const std::string book = File("book.key", G("书"));
    // Indexes just outside 0 to 5, one that is no number, no kind of key, two kinds, a missing
    // file and a surplus argument.
    const std::vector<std::vector<std::string>> bad = {
        { "search-url", "6", "--title", book },
        { "search-url", "-1", "--title", book },
        { "search-url", "x", "--title", book },
        { "search-url", "0", book },
        { "search-url", "0", "--title", "--author", book },
        { "search-url", "0", "--title", Path("missing.key") },
        { "search-url", "0", "--title", book, "extra" },
    };
    for (const auto& args : bad) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << args[1] << " " << args[2];
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
}

TEST_F(ActionsCliTest, TitlePrintsTheRawTitleBytes)
{
    const CliRun entry = Cli({ "title", File("entry.txt", G("【玄幻】 『斗罗大陆』   作者:【唐家三少】\r\n")) });
    EXPECT_EQ(entry.status, 0);
    EXPECT_EQ(entry.out, G("斗罗大陆"));

    const CliRun noTitle = Cli({ "title", File("plain.txt", G("没有书名的文字")) });
    EXPECT_EQ(noTitle.status, 0);
    EXPECT_EQ(noTitle.out, "");

    // An empty memo has its own status, 3, unlike a memo without a title, which succeeds and
    // prints nothing.
    const CliRun emptyMemo = Cli({ "title", File("empty.txt", "") });
    EXPECT_EQ(emptyMemo.status, 3);
    EXPECT_EQ(emptyMemo.out, "");

    EXPECT_EQ(Cli({ "title", Path("missing.txt") }).status, 2);
}

} // namespace
} // namespace shuhai
