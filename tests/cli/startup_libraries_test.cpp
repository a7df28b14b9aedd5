// What shuhai-cli loads: the verbs that never fetch load no fetch, TLS, HTML or HTTP
// server library, while a fetch, the HTML and JSON page kinds and --demo load theirs
// when they need them and still work. Seen through the dynamic loader's own trace.
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::RunCli;
using testing::TempDir;

struct TracedRun {
    testing::ProcessResult result;
    std::set<std::string> loaded; // file names of every shared object whose start-up ran
};

// The run with the loader tracing each shared object it starts ("calling init: PATH").
TracedRun RunTraced(const std::vector<std::string>& args)
{
    TracedRun run { RunCli(args, -1, {}, { "LD_DEBUG=libs" }), {} };
    std::istringstream lines(run.result.err);
    constexpr std::string_view kInit = "calling init: ";
    for (std::string line; std::getline(lines, line);)
        if (const size_t at = line.find(kInit); at != std::string::npos)
            run.loaded.insert(line.substr(line.rfind('/') + 1));
    return run;
}

bool LoadedAny(const TracedRun& run, std::string_view prefix)
{
    for (const std::string& name : run.loaded)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Libraries of fetching, TLS, HTML and JSON pages, the sample server and notifications.
const std::vector<std::string_view> kOnDemand = { "libcurl", "libssl", "libcrypto", "libxml2", "libicu", "libsimdjson",
    "libcpp-httplib", "libshuhai-http", "libsystemd" };

// Shared libraries a start never loads: SQLite is linked in, and so is the C++ runtime,
// except in the sanitizer builds, whose runtimes expect it shared.
const std::vector<std::string_view> kLinkedIn = {
    "libsqlite3",
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    "libstdc++",
    "libgcc_s",
#endif
};

class StartupLibraries : public ::testing::Test {
protected:
    // A demo refresh of every page kind leaves lists and a history for the verbs to read.
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        for (const char* site : { "xs520", "jinri", "kaifang" }) {
            const auto r = RunCli({ "--data-dir", dir->root(), "--demo", "refresh", site, "0" });
            ASSERT_EQ(r.status, 0) << site << ": " << r.err;
        }
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    // The demo keeps its lists in a folder of its own, which a run without --demo reads.
    static std::string DemoData() { return dir->root() + "demo/"; }

    static TempDir* dir;
};

TempDir* StartupLibraries::dir = nullptr;

TEST_F(StartupLibraries, VerbsThatNeverFetchLoadNoneOfTheOnDemandLibraries)
{
    const std::vector<std::vector<std::string>> verbs
        = { { "sites" }, { "show", "xs520", "0" }, { "find", "天" }, { "history", "xs520", "0" }, { "--help" } };
    for (std::vector<std::string> verb : verbs) {
        verb.insert(verb.begin(), { "--data-dir", DemoData() });
        const TracedRun run = RunTraced(verb);
        SCOPED_TRACE(verb[2]);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        ASSERT_FALSE(run.loaded.empty()) << "the loader traced nothing";
        for (std::string_view library : kOnDemand)
            EXPECT_FALSE(LoadedAny(run, library)) << library;
        for (std::string_view library : kLinkedIn)
            EXPECT_FALSE(LoadedAny(run, library)) << library;
    }
}

TEST_F(StartupLibraries, AFetchAndTheDemoLoadWhatTheyNeedAndWork)
{
    struct Case {
        std::string site;
        std::vector<std::string_view> needed;
    };
    // xs520 is a marker-scan site, jinri an HTML page, kaifang a JSON answer.
    const std::vector<Case> cases
        = { { "xs520", { "libshuhai-http", "libcurl" } }, { "jinri", { "libshuhai-http", "libcurl", "libxml2" } },
              { "kaifang", { "libshuhai-http", "libcurl", "libsimdjson" } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        const TracedRun run = RunTraced({ "--data-dir", dir->root(), "--demo", "refresh", c.site, "0" });
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_NE(run.result.out, "");
        for (std::string_view library : c.needed)
            EXPECT_TRUE(LoadedAny(run, library)) << library;
    }
}

TEST_F(StartupLibraries, TheDemoAloneLoadsItsServerButNoFetch)
{
    const TracedRun run = RunTraced({ "--data-dir", dir->root(), "--demo", "sites" });
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(LoadedAny(run, "libshuhai-http"));
    EXPECT_FALSE(LoadedAny(run, "libcurl"));
}

} // namespace
} // namespace shuhai
