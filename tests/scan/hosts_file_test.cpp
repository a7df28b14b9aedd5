// Hosts files that are not what they should be: devices, FIFOs, huge files and lines,
// NULs and control bytes, a byte order mark. Each ends promptly with a short message.
#include <chrono>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scan/files.h"
#include "scan/hosts.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::TempDir;

// The message LoadHosts gives for the data folder's hosts.ini: its error, else its first
// warning, "" when it loads cleanly.
// A FIFO that is waited on is unblocked after a while so that the test ends.
std::string LoadError(const TempDir& dir)
{
    // The load runs on its own thread because opening a FIFO for reading blocks until something
    // opens it for writing, and only a second thread can notice that. The lambda holds references
    // to the arguments, which is sound because the function does not return before the load has
    // ended, by wait() or by get().
    auto load = std::async(std::launch::async, [&]() -> std::string {
        try {
            const HostTable hosts = LoadHosts(ProgramHosts(), dir.root(), "");
            return hosts.Warnings().empty() ? "" : hosts.Warnings().front();
        } catch (const HostsError& e) {
            return e.what();
        }
        return "";
    });
    // Opening the FIFO for writing lets the blocked open in LoadHosts return, and closing it at
    // once gives that reader an end of file. Without this the wait below would hang, and so would
    // the destructor of the future, which joins a std::async task.
    if (load.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ::close(::open((dir.root() + "hosts.ini").c_str(), O_WRONLY));
        load.wait();
        return "waited on the file";
    }
    // An exception other than HostsError is not caught in the thread; get() throws it again here,
    // so it fails the test.
    return load.get();
}

// A message a terminal or a message box shows as it is: short, no control bytes.
void ExpectShowable(const std::string& message)
{
    EXPECT_LT(message.size(), 300u) << message.substr(0, 300);
    // The cast matters where char is signed: the bytes of Chinese text are 0x80 and above, would
    // count as negative and so as below 0x20.
    for (const char c : message)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << message;
}

TEST(HostsFile, WhatIsNotASmallRegularFileIsAShortError)
{
    // The line has 10 + 500000 + 1 = 500011 bytes, under the bound of 1048576, so the file is read
    // and the value itself is refused. The message counts the value alone, 500001 bytes, and
    // quotes its first 60.
    const std::string longLine = "HostForum=" + std::string(500000, 'a') + "/";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::string expected; // part of the message
    };
    // Reading /dev/zero would never end, so the kind of file has to be checked before its
    // contents. The comment line of 1 + 1048576 bytes is the smallest file over the bound. The NUL
    // case passes its length, 19, since a std::string made from the bare literal would stop at the
    // NUL. In the last case the valid Chinese stays readable and only the two stray bytes are
    // escaped.
    const Case cases[] = {
        { "device", [](const std::string& p) { ::symlink("/dev/zero", p.c_str()); }, "not a regular file" },
        { "FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "not a regular file" },
        { "10 MB line", [](const std::string& p) { WriteFileAtomic(p, "HostForum=" + std::string(10 << 20, 'a')); },
            "larger than 1048576 bytes" },
        { "one byte too many", [](const std::string& p) { WriteFileAtomic(p, "#" + std::string(1 << 20, ' ')); },
            "larger than 1048576 bytes" },
        { "long line within the bound", [&](const std::string& p) { WriteFileAtomic(p, longLine); },
            ":1: \"" + std::string(60, 'a') + "\" (cut, 500001 bytes in all) is not a host" },
        { "NUL", [](const std::string& p) { WriteFileAtomic(p, std::string("Host\0Xs520=1.2.3.4\n", 19)); },
            "unknown host setting \"Host\\x00Xs520\"" },
        { "control bytes", [](const std::string& p) { WriteFileAtomic(p, "\x1b[2J\x07Host\x7f\n"); },
            "got \"\\x1b[2J\\x07Host\\x7f\"" },
        { "bytes outside UTF-8", [](const std::string& p) { WriteFileAtomic(p, "主机\xD6\xF7=1\n"); },
            "unknown host setting \"主机\\xd6\\xf7\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, since symlink() and mkfifo() fail when the path already
        // exists.
        TempDir dir;
        c.make(dir.root() + "hosts.ini");
        const std::string message = LoadError(dir);
        EXPECT_NE(message.find(c.expected), std::string::npos) << message.substr(0, 300);
        EXPECT_NE(message.find(dir.root() + "hosts.ini"), std::string::npos) << message.substr(0, 300);
        ExpectShowable(message);
    }
}

TEST(HostsFile, ASettingOfNoSiteIsPassedOverWithAWarningNamingItsLine)
{
    // The setting of a site whose file was skipped must not cost the others their hosts.
    TempDir dir;
    // The unknown name stands between two known ones, so the check on HostJoyo shows that reading
    // goes on after the warning. The warning counts lines from 1.
    WriteFileAtomic(dir.root() + "hosts.ini", "HostForum=127.0.0.1:1\nHostXuanji=127.0.0.1:2\nHostJoyo=127.0.0.1:3\n");
    const HostTable hosts = LoadHosts(ProgramHosts(), dir.root(), "");
    EXPECT_EQ(hosts.Get("HostForum"), "127.0.0.1:1");
    EXPECT_EQ(hosts.Get("HostJoyo"), "127.0.0.1:3");
    EXPECT_EQ(hosts.Warnings(),
        std::vector<std::string> { dir.root() + "hosts.ini:2: unknown host setting \"HostXuanji\", passed over" });
}

TEST(HostsFile, AByteOrderMarkAndAFileAtTheBoundAreRead)
{
    TempDir dir;
    const std::string path = dir.root() + "extra.ini";
    // The mark must not become part of the first name, nor the carriage return part of the host.
    // This file is handed over by path, as the third argument, while the data folder has no
    // hosts.ini.
    WriteFileAtomic(path, "\xEF\xBB\xBFHostForum=127.0.0.1:8080\r\n");
    EXPECT_EQ(LoadHosts(ProgramHosts(), dir.root(), path).Get("HostForum"), "127.0.0.1:8080");

    std::string atBound = "HostJoyo=127.0.0.1:9\n#";
    // Blanks lengthen the comment line until the file has exactly 1048576 bytes, the largest size
    // accepted; one byte more is the error tested above.
    atBound.resize(1 << 20, ' ');
    WriteFileAtomic(path, atBound);
    EXPECT_EQ(LoadHosts(ProgramHosts(), dir.root(), path).Get("HostJoyo"), "127.0.0.1:9");
}

TEST(HostsFile, CaFileNamesAnExistingFileByItsAbsolutePath)
{
    TempDir dir;
    const std::string authority = dir.root() + "my ca.pem";
    // The file holds a header line and no certificate, yet the setting is accepted: the path is
    // checked here, not the contents. The blank in the name must survive, although the blanks
    // around "=" are dropped.
    WriteFileAtomic(authority, "-----BEGIN CERTIFICATE-----\n");
    HostTable hosts(ProgramHosts());
    EXPECT_EQ(hosts.CaFile(), "");
    hosts.Override("CaFile = " + authority + "\n", "hosts.ini");
    EXPECT_EQ(hosts.CaFile(), authority);
    // In turn a relative name, though a file of that name exists in the folder, an absolute path
    // to nothing, and a directory.
    for (const std::string& bad : { std::string("my ca.pem"), dir.root() + "none.pem", dir.root() }) {
        SCOPED_TRACE(bad);
        try {
            hosts.Override("CaFile=" + bad, "hosts.ini");
            ADD_FAILURE() << "loaded";
        } catch (const HostsError& e) {
            EXPECT_NE(std::string(e.what()).find("hosts.ini:1: CaFile= must name an existing file"), std::string::npos)
                << e.what();
        }
    }
}

TEST(HostsFile, NoticeSettings)
{
    HostTable hosts(ProgramHosts());
    EXPECT_FALSE(hosts.Notices().riseAtLeast);
    // The comment and the blank before it are cut off, while the quotes and the %s stay in the
    // command as written.
    hosts.Override("RiseAtLeast = 3\nNotifyCommand = notify-send \"书海 观潮台\" %s # shown\n", "hosts.ini");
    EXPECT_EQ(hosts.Notices().riseAtLeast, 3);
    EXPECT_EQ(hosts.Notices().notifyCommand, "notify-send \"书海 观潮台\" %s");
    // A known setting with a bad value throws, unlike an unknown name in hosts.ini, which costs a
    // warning. 0 and 1001 are numbers out of range, x is no number.
    for (const char* bad : { "RiseAtLeast=0", "RiseAtLeast=1001", "RiseAtLeast=x" })
        EXPECT_THROW(hosts.Override(bad, "hosts.ini"), HostsError) << bad;
}

} // namespace
} // namespace shuhai
