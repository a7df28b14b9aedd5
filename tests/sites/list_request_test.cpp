// A site file's request keys at work: a list over HTTPS from a server that wants its
// Referer and the user's login cookie, and the cookie file's warning and faults.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "scan/cookie_file.h"
#include "scan/files.h"
#include "sites/refresh.h"
#include "sites/site_file.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::TempDir;

// The key "secure" also picks the cookie file: WriteCookies asks CookieFilePath for the same word,
// and the fault test expects cookies/secure.txt.
constexpr std::string_view kSecureSite = R"([site]
key = "secure"
caption = "新书网"
host = "HostSecure"
default_host = "novel.example"
scheme = "https"
headers = { Referer = "https://novel.example/" }

[[list]]
name = "总榜"
path = "/top.html"

[page]
anchor = '<ol>'
region_end = '</ol>'
row = '<li>'
steps = [{ take = "title", from = '<b>', to = '</b>' }]
entry = "『{title}』"
)";

class SecureSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SiteFileResult file = LoadSiteFile(kSecureSite, "secure.toml");
        // ASSERT leaves SetUp on a faulty site file, so the next line does not dereference an
        // empty optional; errors.front() is evaluated just in that case.
        ASSERT_TRUE(file.site) << file.errors.front();
        site = *file.site;
        server.http.Get("/top.html", [](const httplib::Request& req, httplib::Response& res) {
            // One wrong or absent header is enough for a 403, so an entry in the result proves
            // that both arrived with exactly these values.
            if (req.get_header_value("Referer") != "https://novel.example/"
                || req.get_header_value("Cookie") != "sid=abc") {
                res.status = 403;
                return;
            }
            res.set_content("<ol><li><b>T</b></li></ol>", "text/html");
        });
        server.Start();
        // HostSecure points the list at the loopback server started above; CaFile names the test
        // authority against which its certificate is checked.
        hosts.Override("HostSecure=" + server.host() + "\nCaFile=" + testing::TlsFile("test-ca.pem"), "hosts.ini");
        MakeFolders(dataRoot.root() + "cookies");
    }

    void WriteCookies(const std::string& text, mode_t mode)
    {
        const std::string path = CookieFilePath(dataRoot.root(), "secure");
        // The chmod follows the write because it sets the mode exactly, whatever the umask: 0644
        // stays readable to group and others.
        WriteFileAtomic(path, text);
        ::chmod(path.c_str(), mode);
    }

    ListResult Refresh()
    {
        HttpClient client;
        FetchEnv env { hosts, dataRoot.root(), client, client };
        return FetchBookList(site, 0, env);
    }

    Site site;
    testing::LoopbackHttpsServer server;
    HostTable hosts { HostSettings { { "HostSecure", "novel.example" } } };
    TempDir dataRoot;
};

TEST_F(SecureSite, TheListComesWithItsReferrerAndTheUsersCookie)
{
    WriteCookies("sid=abc\n", 0600);
    const ListResult result = Refresh();
    EXPECT_EQ(result.entries, BookList { G("『T』") }) << result.fetchError;
    EXPECT_EQ(result.warning, "");
}

TEST_F(SecureSite, WithoutTheCookieTheServerRefuses)
{
    // No cookie file is written, so the Referer goes alone; the server's 403 must come back as the
    // failure's value, beside the single none entry.
    const ListResult result = Refresh();
    EXPECT_EQ(result.entries, BookList { std::string(kNoneEntry) });
    EXPECT_EQ(result.failure.kind, FailureKind::HttpStatus);
    EXPECT_EQ(result.failure.value, 403);
}

TEST_F(SecureSite, ACookieFileOthersMayReadIsUsedWithAWarning)
{
    WriteCookies("sid=abc\n", 0644);
    const ListResult result = Refresh();
    EXPECT_EQ(result.entries, BookList { G("『T』") }) << result.fetchError;
    EXPECT_NE(result.warning.find("chmod 600"), std::string::npos) << result.warning;
}

TEST_F(SecureSite, ACookieFileThatIsNoneFailsTheListWithoutQuotingIt)
{
    WriteCookies("sid=abc; secret\n", 0600);
    const ListResult result = Refresh();
    EXPECT_EQ(result.entries, BookList { std::string(kNoneEntry) });
    EXPECT_NE(result.fetchError.find("cookies/secure.txt:1: not a cookie"), std::string::npos) << result.fetchError;
    EXPECT_EQ(result.fetchError.find("secret"), std::string::npos) << result.fetchError;
}

} // namespace
} // namespace shuhai
