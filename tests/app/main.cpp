// The window's tests: one application object for all of them, on the offscreen
// platform (a 1280 x 800 screen) unless another one is asked for.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "app/translations.h"

namespace {

QtMessageHandler standardHandler = nullptr;

// The offscreen platform warns about every window feature it lacks; those lines say
// nothing about the program.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (standardHandler)
        standardHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    // One screen of a usual desktop's size, not the platform's default square.
    const QString screens = QDir::temp().filePath(QStringLiteral("shuhai-gui-tests-screen-%1.json").arg(::getpid()));
    QFile config(screens);
    if (config.open(QIODevice::WriteOnly))
        config.write(R"({"screens":[{"name":"desk","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96,)"
                     R"("logicalBaseDpi":96,"dpr":1}]})");
    config.close();
    ::setenv("QT_QPA_PLATFORM", qPrintable(QStringLiteral("offscreen:configfile=") + screens), 0);
    // Qt's own settings (a file dialog's history, say) go to a folder of the run, not
    // into the configuration of the user who runs the tests.
    const QTemporaryDir userConfig;
    if (userConfig.isValid())
        ::setenv("XDG_CONFIG_HOME", qPrintable(userConfig.path()), 1);
    standardHandler = qInstallMessageHandler(QuietPlatformNotes);
    QApplication app(argc, argv);
    shuhai::gui::UseChineseTranslations(); // as the program does
    config.remove(); // read once, when the application object starts
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
