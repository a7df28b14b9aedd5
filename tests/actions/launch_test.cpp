// Starting the browser and the reader as real processes: recording scripts stand in
// for both and write down the arguments they were given.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include "actions/book_actions.h"
#include "actions/browser.h"
#include "actions/process.h"
#include "scan/files.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using testing::G;
namespace fs = std::filesystem;

// Writes an executable shell script that records its argument count and each
// argument in brackets, one a line, to `record` (renamed into place when complete).
void WriteRecorder(const std::string& path, const std::string& record, const std::string& before = "")
{
    // The unnamed stream is destroyed at the end of this statement, so the script is complete and
    // closed before a test starts it; Linux refuses to execute a file that is still open for
    // writing. `before` runs ahead of the recording and can hold it back.
    std::ofstream(path) << "#!/bin/sh\n"
                        << before << "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '"
                        << record << ".tmp' && mv '" << record << ".tmp' '" << record << "'\n";
    chmod(path.c_str(), 0755);
}

// The file's content once it exists; nothing after ten seconds.
std::optional<std::string> WaitForFile(const std::string& path)
{
    // 1000 rounds of 10 ms are the limit, and a quick program costs only a few of them. Checking
    // for existence is enough because the recorder's mv makes the finished file appear in one
    // step.
    for (int i = 0; i < 1000; ++i) {
        if (FileExists(path))
            return ReadWholeFile(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// True when this process has no child at all: no zombie waits to be reaped.
bool NoChildLeft()
{
    // waitpid gives 0 for a child that is still running and a process id for a zombie, so both
    // make the result false; only -1 with ECHILD means no child. A zombie found here is reaped by
    // the call itself.
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Gives each test its own folder under /tmp and puts BROWSER and PATH back afterwards. The
// environment belongs to the whole process, so a value left behind would change how later tests
// find their programs.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/shuhai-launch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        SaveEnv("BROWSER", savedBrowser_);
        SaveEnv("PATH", savedPath_);
    }
    void TearDown() override
    {
        RestoreEnv("BROWSER", savedBrowser_);
        RestoreEnv("PATH", savedPath_);
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;

private:
    static void SaveEnv(const char* name, std::optional<std::string>& saved)
    {
        const char* value = std::getenv(name);
        // The value is copied because a later setenv may invalidate the pointer from getenv. A
        // variable that was not set leaves `saved` empty, which RestoreEnv tells apart from one
        // set to "": the first is removed again, the second is set to "".
        if (value != nullptr)
            saved = value;
    }
    static void RestoreEnv(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> savedBrowser_;
    std::optional<std::string> savedPath_;
};

class RecordingDesktop : public DesktopBrowser {
public:
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

TEST(BrowserUrl, PrintableAsciiStaysEveryOtherByteIsEncoded)
{
    // The percent sign is kept too, so an address that already contains "%41" is not encoded a
    // second time.
    EXPECT_EQ(BrowserUrl("http://h.test/a?b=1&c=%41!~"), "http://h.test/a?b=1&c=%41!~");
    EXPECT_EQ(BrowserUrl(G("k=书 名")), "k=%CA%E9%20%C3%FB");
    // The length is given because the first byte is a NUL, which would end a plain literal. The
    // bytes sit on the borders of the kept range: 0x20 and 0x7F are encoded, 0x21 and 0x7E stay.
    EXPECT_EQ(BrowserUrl(std::string("\x00\x01\x1F\x20\x21\x7E\x7F\x80\xFF", 9)), "%00%01%1F%20!~%7F%80%FF");
    EXPECT_EQ(BrowserUrl(""), "");
}

TEST(BrowserCommands, ListOfCommandsWithTheUrlPlacedOrAppended)
{
    using Commands = std::vector<BrowserCommand>;
    // The URL contains a percent sign of its own, so a second expansion of the words after the URL
    // was put in could change it and fail the comparison.
    const std::string url = "http://h.test/a?b=%41";
    struct Case {
        const char* browser;
        Commands expected;
    };
    const Case cases[] = {
        { "firefox", { { "firefox", { url } } } },
        { "firefox %s", { { "firefox", { url } } } },
        { "firefox --new-window %s --x", { { "firefox", { "--new-window", url, "--x" } } } },
        { "firefox:chromium", { { "firefox", { url } }, { "chromium", { url } } } },
        { "  w3m  -T text/html ", { { "w3m", { "-T", "text/html", url } } } },
        { ":firefox::", { { "firefox", { url } } } },
        // "%%" is a literal percent and no placeholder, so the URL is still appended.
        { "b --zoom=100%%", { { "b", { "--zoom=100%", url } } } },
        { "b url=%s%%%s", { { "b", { "url=" + url + "%" + url } } } },
        { "b 50% %q", { { "b", { "50%", "%q", url } } } },
        { "'/opt/my browser/run' \"a b\"%s", { { "/opt/my browser/run", { "a b" + url } } } },
        // A shell would run these; here they are plain bytes of the words.
        { "sh -c 'touch x';id", { { "sh", { "-c", "touch x;id", url } } } },
        { "", {} },
        { " : ", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserCommands(c.browser, url), c.expected) << c.browser;
}

TEST_F(LaunchTest, BrowserListIsTriedInOrderUntilOneStarts)
{
    WriteRecorder(Path("second"), Path("record"));
    WriteRecorder(Path("third"), Path("record3"));
    // Three entries: the first has no file, the second starts, and the third must then be left
    // alone. Only the second has a "%s", placed after an option, so its record also shows the
    // order of the arguments.
    setenv("BROWSER", (Path("missing") + ":" + Path("second") + " --new-window %s:" + Path("third")).c_str(), 1);
    OpenInBrowserWindow("http://h.test/", nullptr);
    const auto record = WaitForFile(Path("record"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, "2\n[--new-window]\n[http://h.test/]\n");
    // The third script would need a moment to write its record if it had been started by mistake;
    // checking at once would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(FileExists(Path("record3")));

    // None starts: every one is named with its reason.
    setenv("BROWSER", (Path("missing") + ":shuhai-no-such-browser %s").c_str(), 1);
    try {
        OpenInBrowserWindow("http://h.test/", nullptr);
        ADD_FAILURE() << "started";
    } catch (const BrowserError& e) {
        const std::string text = e.what();
        // The closing quotation mark is part of the searched text, so the reason has to follow
        // directly on the name it belongs to and cannot come from the other entry.
        EXPECT_NE(text.find(Path("missing") + "”：没有这个文件"), std::string::npos) << text;
        EXPECT_NE(text.find("shuhai-no-such-browser”：在 PATH 中找不到"), std::string::npos) << text;
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(LaunchTest, BrowserProgramGetsTheUrlAsItsOneArgument)
{
    WriteRecorder(Path("browser"), Path("record"));
    setenv("BROWSER", Path("browser").c_str(), 1);
    // Shell metacharacters are plain bytes of the one argument; nothing runs them.
    const std::string address = G("http://h.test/s?k=书 x&y;$(id)|`id`>") + Path("pwned");
    RecordingDesktop desktop;
    OpenInBrowserWindow(address, &desktop);

    const auto record = WaitForFile(Path("record"));
    ASSERT_TRUE(record.has_value());
    // The count of 1 shows that neither the space nor the metacharacters split the address. 书
    // becomes %CA%E9 and the space %20, while "&;$()|`>" are printable ASCII and arrive unchanged.
    EXPECT_EQ(*record, "1\n[http://h.test/s?k=%CA%E9%20x&y;$(id)|`id`>" + Path("pwned") + "]\n");
    EXPECT_TRUE(desktop.urls.empty());
    EXPECT_FALSE(FileExists(Path("pwned")));
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(LaunchTest, BrowserNamedWithoutPathIsFoundInPath)
{
    WriteRecorder(Path("recbrowser"), Path("record"));
    // The folder is put in front of the old PATH instead of replacing it, because the recorder
    // script itself needs to find mv.
    setenv("PATH", (dir_ + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")).c_str(), 1);
    setenv("BROWSER", "recbrowser", 1);
    OpenInBrowserWindow("http://h.test/", nullptr);
    const auto record = WaitForFile(Path("record"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, "1\n[http://h.test/]\n");
}

TEST_F(LaunchTest, WithoutBrowserTheDesktopOpensTheUrl)
{
    // An empty BROWSER has to behave like one that is not set, so both rounds expect the same URL
    // at the desktop. With neither BROWSER nor a desktop object there is nothing to open the
    // address, and that is an error.
    for (const bool empty : { false, true }) {
        if (empty)
            setenv("BROWSER", "", 1);
        else
            unsetenv("BROWSER");
        RecordingDesktop desktop;
        OpenInBrowserWindow(G("http://h.test/?k=书 名"), &desktop);
        EXPECT_EQ(desktop.urls, std::vector<std::string> { "http://h.test/?k=%CA%E9%20%C3%FB" });
        EXPECT_THROW(OpenInBrowserWindow("http://h.test/", nullptr), BrowserError);
    }
}

TEST_F(LaunchTest, BrowserThatCannotStartIsAnErrorWithItsReason)
{
    std::ofstream(Path("not-a-program")) << "plain text\n";
    // The mode is set explicitly so that the file has no execute bit: it exists but cannot be run,
    // which must give a different reason from a missing file.
    chmod(Path("not-a-program").c_str(), 0644);
    struct Case {
        std::string browser;
        std::string reason;
    };
    const Case cases[] = {
        { Path("missing"), "没有这个文件" },
        { Path("not-a-program"), "没有执行权限" },
        { "shuhai-no-such-browser", "在 PATH 中找不到" },
    };
    for (const auto& c : cases) {
        setenv("BROWSER", c.browser.c_str(), 1);
        RecordingDesktop desktop;
        try {
            OpenInBrowserWindow("http://h.test/", &desktop);
            ADD_FAILURE() << c.browser << " started";
        } catch (const BrowserError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.browser), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        EXPECT_TRUE(desktop.urls.empty()) << "no fallback once BROWSER is named";
        // A failed start must not leave a zombie behind either.
        EXPECT_TRUE(NoChildLeft());
    }
}

TEST_F(LaunchTest, StartDetachedDoesNotWaitForTheProgram)
{
    // The program waits for a gate file that the test creates only after the start returned.
    WriteRecorder(Path("slow"), Path("record"), "while [ ! -e '" + Path("gate") + "' ]; do sleep 0.02; done\n");
    StartDetached(Path("slow"), { "a b", "" });
    // The gate does not exist yet, so the script is still in its loop and cannot have written
    // anything. A record here would mean that the script ran without waiting for the gate.
    EXPECT_FALSE(FileExists(Path("record")));
    // The script is still running at this point, and a running child would make waitpid return 0.
    // The check therefore also shows that the started program is not a direct child of this
    // process.
    EXPECT_TRUE(NoChildLeft());
    std::ofstream(Path("gate")) << "";
    const auto record = WaitForFile(Path("record"));
    ASSERT_TRUE(record.has_value());
    // The empty second argument must be passed on and not dropped; it appears as "[]" and counts
    // towards the 2.
    EXPECT_EQ(*record, "2\n[a b]\n[]\n");
}

TEST_F(LaunchTest, ReaderGetsTheTitleWordsAsPlainArguments)
{
    // The space in the folder name shows that the location is taken whole as one program path,
    // unlike a BROWSER entry, which is split into words.
    fs::create_directory(Path("my reader"));
    const std::string reader = Path("my reader") + "/reader";
    WriteRecorder(reader, Path("record"));
    StartReader(reader, G("斗罗 大陆 a;b $(touch ") + Path("pwned") + ") `id`");
    const auto record = WaitForFile(Path("record"));
    ASSERT_TRUE(record.has_value());
    // Splitting happens at spaces alone, so "$(touch" and the path with its ")" are two separate
    // words and no command is run. The count of 6 relies on the temporary folder's path having no
    // space in it.
    EXPECT_EQ(*record, "6\n[斗罗]\n[大陆]\n[a;b]\n[$(touch]\n[" + Path("pwned") + ")]\n[`id`]\n");
    EXPECT_FALSE(FileExists(Path("pwned")));
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(LaunchTest, ReaderThatDoesNotStartIsAnErrorNamingItsLocation)
{
    for (const std::string& location : { Path("missing"), std::string() }) {
        try {
            StartReader(location, "x");
            ADD_FAILURE() << location << " started";
        } catch (const SpawnError& e) {
            // For the empty location this search succeeds in any text, so that round really tests
            // only that SpawnError is thrown.
            EXPECT_NE(std::string(e.what()).find(location), std::string::npos) << e.what();
            EXPECT_NE(e.chinese().find(location), std::string::npos) << e.chinese();
        }
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST(ReaderLocationFromFile, DropsTheLineBreaksAnEditorLeavesAtTheEnd)
{
    // The entry with an explicit length of 17 holds 11 bytes of path, a line feed, a NUL and
    // "junk". Its result shows that the text ends at the NUL and that the line break before it is
    // dropped as well.
    const std::pair<std::string, std::string> cases[] = {
        { "/opt/reader", "/opt/reader" },
        { "/opt/reader\n", "/opt/reader" },
        { "/opt/reader\r\n", "/opt/reader" },
        { "/opt/reader\r\n\r\n\n", "/opt/reader" },
        { "/opt/my reader \n", "/opt/my reader " }, // blanks belong to the name
        { std::string("/opt/reader\n\0junk", 17), "/opt/reader" },
        { "\r\n", "" },
        { "", "" },
    };
    for (const auto& [bytes, location] : cases)
        EXPECT_EQ(ReaderLocationFromFile(bytes), location) << bytes;
}

} // namespace
} // namespace shuhai
