// shuhai-cli and the encodings of today's pages: characters outside GBK from the page to
// the stored file, the output, the history and find; parse and site try told the
// Content-Type that "auto" reads.
#include <gtest/gtest.h>

#include "scan/encoding.h"
#include "scan/files.h"
#include "support/loopback_server.h"
#include "support/novel_site.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::LoopbackHttpServer;
using testing::RunCli;
using testing::TempDir;

std::string AutoSiteFile()
{
    std::string text(testing::kNovelSiteFile);
    const std::string line = "default_host = \"novel.invalid\"\n";
    return text.replace(text.find(line), line.size(), line + "encoding = \"auto\"\n");
}

std::string Page(const std::vector<std::pair<std::string, std::string>>& books)
{
    std::string page = "<html><table class=\"top\">";
    for (const auto& [title, author] : books)
        page += "<tr><td class=\"t\">" + title + "</td><td class=\"a\">" + author + "</td></tr>";
    return page + "</table></html>";
}

class EncodingsCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeFolders(dir.root() + "sites");
        WriteFileAtomic(SiteFile(), AutoSiteFile());
    }
    std::string SiteFile() const { return dir.root() + "sites/novel.toml"; }
    testing::ProcessResult Cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--data-dir", dir.root() });
        return RunCli(args);
    }

    TempDir dir;
};

TEST_F(EncodingsCli, CharactersOutsideGbkComeBackFromTheStoreTheHistoryAndFind)
{
    // 𠀀书 by 한, 🚀记 by ḿ, in UTF-8 as the answer says.
    const std::string page = Page({ { "\xF0\xA0\x80\x80书", "\xED\x95\x9C" }, { "🚀记", "ḿ" } });
    const std::string list = "『𠀀书』   作者:【한】\n『🚀记』   作者:【ḿ】\n";
    LoopbackHttpServer server;
    server.http.Get("/top/1.html", [&page](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=utf-8");
    });
    server.Start();
    WriteFileAtomic(dir.root() + "hosts.ini", "HostNovel=" + server.host() + "\n");

    auto r = Cli({ "refresh", "novel", "0" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, list);
    const std::string stored = ReadWholeFile(dir.root() + "新书网/总榜.txt");
    EXPECT_EQ(stored, Utf8ToGbk("『𠀀书』   作者:【한】\r\n『🚀记』   作者:【ḿ】\r\n"));
    EXPECT_NE(stored.find("\x95\x32\x82\x36"), std::string::npos); // 𠀀 in its GB18030 form
    EXPECT_EQ(Cli({ "show", "novel", "0" }).out, list);
    EXPECT_EQ(Cli({ "history", "novel", "0", "--at", "0" }).out, list);

    r = Cli({ "find", "한" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("novel\t总榜\t1\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("『𠀀书』   作者:【한】\n"), std::string::npos) << r.out;
    r = Cli({ "trend", "🚀记", "--author", "ḿ" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(",novel,总榜,2\n"), std::string::npos) << r.out;
}

TEST_F(EncodingsCli, ParseAndSiteTryReadTheContentTypeTheyAreGiven)
{
    // 書 by 一 in Big5, which read as GBK would be other characters.
    const std::string pagePath = dir.root() + "page.html";
    WriteFileAtomic(pagePath, Page({ { "\xAE\xD1", "\xA4\x40" } }));
    const std::string big5 = "『書』   作者:【一】\n";
    for (const std::vector<std::string>& verb : { std::vector<std::string> { "parse", "novel", "0", pagePath },
             std::vector<std::string> { "site", "try", SiteFile(), "0", pagePath } }) {
        std::vector<std::string> told = verb;
        told.insert(told.end(), { "--content-type", "text/html; charset=big5" });
        auto r = Cli(told);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, big5) << verb[0];
        r = Cli(verb);
        ASSERT_EQ(r.status, 0) << r.err;
        // Without it the page is not UTF-8, so it is read as GBK.
        EXPECT_EQ(r.out, "『" + GbkToUtf8("\xAE\xD1") + "』   作者:【" + GbkToUtf8("\xA4\x40") + "】\n") << verb[0];
    }
}

} // namespace
} // namespace shuhai
