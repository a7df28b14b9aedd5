// The command line of `shuhai`: the options that end before the window opens.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "app/application.h"

namespace shuhai::testing {
namespace {

// Takes args by value because it adds the program name to its own copy. The pointers in argv point
// into these strings, so they stay valid for the whole call.
int RunShuhai(std::vector<std::string> args)
{
    // Must come before the pointers are collected: inserting later could move the strings and
    // leave argv dangling.
    args.insert(args.begin(), "shuhai");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // The closing null is not counted in argc: for { "--version" } argc is 2 and argv holds three
    // pointers.
    argv.push_back(nullptr);
    return gui::RunApplication(static_cast<int>(args.size()), argv.data());
}

TEST(ApplicationTest, VersionAndHelpPrintAndEnd)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunShuhai({ "--version" }), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("shuhai ") + SHUHAI_VERSION + "\n");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunShuhai({ "--data-dir", "/nowhere", "--help" }), 0);
    const std::string help = ::testing::internal::GetCapturedStdout();
    // rfind limited to position 0 can match only at the very start, so 0 means the help begins
    // with this line.
    EXPECT_EQ(help.rfind("Usage: shuhai [--data-dir DIR] [--hosts FILE] [--sites DIR] [--demo]\n", 0), 0u) << help;
    EXPECT_NE(help.find("HostName=value"), std::string::npos);
}

TEST(ApplicationTest, TheIconHasAPictureOfEverySize)
{
    const QIcon icon = gui::ProgramIcon();
    QList<QSize> sizes;
    for (const int size : gui::kProgramIconSizes)
        sizes.push_back(QSize(size, size));
    // List equality compares order too, so the icon must report its sizes in the order of
    // kProgramIconSizes.
    EXPECT_EQ(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        const QImage picture = icon.pixmap(size).toImage();
        EXPECT_EQ(picture.size(), size);
        // Drawn, not blank: the middle of the picture is not the colour of its corner.
        EXPECT_NE(picture.pixel(size.width() / 2, size.height() / 2), picture.pixel(0, 0)) << size.width();
    }
}

TEST(ApplicationTest, OptionWithoutItsValueOrWithAnEmptyOneIsAnError)
{
    for (const auto& args : std::vector<std::vector<std::string>> { { "--data-dir" }, { "--hosts" }, { "--sites" },
             { "--data-dir", "" }, { "--hosts", "" }, { "--sites", "" } }) {
        ::testing::internal::CaptureStderr();
        // RunShuhai changes only its copy, so args[0] is still the option and not "shuhai".
        EXPECT_EQ(RunShuhai(args), 2) << args[0];
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(args[0] + " needs a value"), std::string::npos);
    }
}

} // namespace
} // namespace shuhai::testing
