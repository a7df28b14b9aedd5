// Every saved page under tests/fixtures/<site key>/ against its expected stored list.
// A case is "NN-name.html" (NN: the list index whose parse mode applies) beside
// "NN-name.expected.txt", the exact bytes of the list file the parse must give. Every
// folder is a site's and every page has its expected list, or the test fails.
#include <filesystem>

#include <gtest/gtest.h>

#include "scan/cache_file.h"
#include "scan/entry_fields.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

struct FixtureCase {
    std::string site;
    std::string page; // path of the .html file
    std::string expected; // path of the .expected.txt file
    int index = 0;
};

std::vector<FixtureCase> Cases()
{
    namespace fs = std::filesystem;
    std::vector<FixtureCase> cases;
    for (const auto& dir : fs::directory_iterator(SHUHAI_FIXTURE_DIR)) {
        if (!dir.is_directory())
            continue;
        for (const auto& file : fs::directory_iterator(dir.path())) {
            if (file.path().extension() != ".html")
                continue;
            const std::string stem = file.path().stem().string();
            FixtureCase c { dir.path().filename().string(), file.path().string(),
                (dir.path() / (stem + ".expected.txt")).string(), std::atoi(stem.c_str()) };
            cases.push_back(c);
        }
    }
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.page < b.page; });
    return cases;
}

class SiteFixture : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(SiteFixture, ParsesToTheExpectedStoredList)
{
    const FixtureCase& c = GetParam();
    const Site* site = BuiltIns().Find(c.site);
    ASSERT_NE(site, nullptr) << "the fixture folder " << c.site << " is no site's";
    ASSERT_TRUE(FileExists(c.expected)) << "missing " << c.expected;
    const std::string got = FormatCacheText(ParseBody(*site, c.index, ReadWholeFile(c.page)));
    const std::string want = ReadWholeFile(c.expected);
    EXPECT_EQ(GbkToUtf8(got), GbkToUtf8(want)) << c.page;
    EXPECT_EQ(got, want) << "bytes differ: " << c.page;
    // The same page read over its own bytes, as shuhai-cli parse reads a file.
    std::string owned = ReadWholeFile(c.page);
    const BookList overOwnBytes = CollectEntries([&](EntrySink& out) { ParseOwnedBody(*site, c.index, owned, out); });
    EXPECT_EQ(FormatCacheText(overOwnBytes), want) << "read over its own bytes: " << c.page;
}

// The fields a parser gives beside the texts name the same book as the text shows, for
// every list of every site and built-in form.
TEST_P(SiteFixture, FieldsNameTheBookTheTextShows)
{
    const FixtureCase& c = GetParam();
    const Site* site = BuiltIns().Find(c.site);
    ASSERT_NE(site, nullptr);
    EntryFields fields;
    const BookList texts = site->parse(PageText(*site, ReadWholeFile(c.page)), c.index, fields);
    ASSERT_EQ(fields.entries(), texts.size()) << c.page;
    const EntryFields recovered = RecoveredFields(texts);
    const int title = fields.IndexOf(field::kTitle);
    ASSERT_GE(title, 0) << "every page has a title field";
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(fields.Get(i, texts[i], title), recovered.Get(i, texts[i], recovered.IndexOf(field::kTitle)))
            << c.page << " entry " << i;
        if (const int author = fields.IndexOf(field::kAuthor); author >= 0) {
            EXPECT_EQ(fields.Find(i, texts[i], author), recovered.Find(i, texts[i], recovered.IndexOf(field::kAuthor)))
                << c.page << " entry " << i;
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<FixtureCase>& info)
{
    std::string name = info.param.site + "_" + std::filesystem::path(info.param.page).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, SiteFixture, ::testing::ValuesIn(Cases()), CaseName);

// A folder without pages adds no case above: every folder is a site's, and every
// site has saved pages.
TEST(SiteFixtures, EveryFolderIsASitesAndEverySiteHasPages)
{
    for (const auto& dir : std::filesystem::directory_iterator(SHUHAI_FIXTURE_DIR)) {
        if (dir.is_directory()) {
            EXPECT_NE(BuiltIns().Find(dir.path().filename().string()), nullptr) << dir.path();
        }
    }
    const std::vector<FixtureCase> cases = Cases();
    for (const Site& site : BuiltIns().sites)
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&site](const FixtureCase& c) {
            return BuiltIns().Find(c.site) == &site;
        })) << site.key;
}

} // namespace
} // namespace shuhai
