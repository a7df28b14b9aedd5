// The window's status line after a refresh that used a cookie file others may read: the
// warning the command line prints reaches the window too, in Chinese.
#include <sys/stat.h>

#include "app/status_line.h"
#include "form_fixture.h"
#include "support/loopback_server.h"

namespace shuhai::testing {
namespace {

// Serves one ranking page on loopback, writes the site's cookie file with a given mode, refreshes
// the list through the real window and reads its status line. A file that its group or others may
// read must add the Chinese warning with the path and the chmod advice, and one with mode 0600
// must not. The cookie file is written before the window is made and the button pressed. The
// number here is the page whose list is clicked.
constexpr int kWx79 = 10;

class CookieWarningTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        server.http.Get("/Book/ShowBookTop.aspx", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                G("<html><head><title>79文学网 排行榜</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
                  "charset=gb2312\"></head><body><div id=\"CrListText\"><ul><li><a href=\"/s/3.aspx\">都市言情</a></li>"
                  "<li><a href=\"/b/3.aspx\"><font class=\"t\">鬼吹灯</font></a></li><li><a "
                  "href=\"/h/3/1.htm\">第一章</a></li><li class=\"d\">2008-05-05</li><li><a "
                  "href=\"/a/3.aspx\">天下霸唱</a></li><li class=\"s\">连载</li></ul></div></body></html>"),
                "text/html");
        });
        server.Start();
    }

    // The site's cookie file with `mode`; its path.
    std::string WriteCookies(mode_t mode)
    {
        EXPECT_TRUE(MakeFolders(DataRoot() + "cookies"));
        const std::string path = DataRoot() + "cookies/79wx.txt";
        WriteFileAtomic(path, "sid=abc123\n");
        // Sets the exact mode, whatever mode the write and the umask left on the file.
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    LoopbackHttpServer server;
};

TEST_F(CookieWarningTest, TheStatusLineSaysWhenOthersMayReadTheLogin)
{
    const struct {
        const char* what;
        mode_t mode;
        bool warned;
    } cases[] = {
        { "readable by others", 0644, true },
        { "readable by its group", 0640, true },
        { "the reader's alone", 0600, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteCookies(c.mode);
        MakeForm("Host79wx=" + server.host() + "\n");
        SelectList(kWx79, 0);
        PressRefreshButton();
        const QString status = form->statusLine->text();
        // Without this check the 0600 case would also pass after a failed refresh, whose status
        // line need not mention cookies at all.
        EXPECT_TRUE(status.startsWith(QStringLiteral("已更新"))) << status.toStdString();
        const QString warning = QStringLiteral(" · 注意：") + QString::fromStdString(path)
            + QStringLiteral(" 存有登录信息，别人也能读取");
        EXPECT_EQ(status.contains(warning), c.warned) << status.toStdString();
        EXPECT_EQ(status.contains(QStringLiteral("chmod 600")), c.warned) << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("others"))) << status.toStdString();
        // The window goes before the next round rewrites the cookie file; MakeForm would drop it
        // only after that.
        form.reset();
    }
}

} // namespace
} // namespace shuhai::testing
