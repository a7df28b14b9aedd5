// Start-up and shut-down of the program.
#include "app/application.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "app/translations.h"
#include "app/unit1.h"
#include "demo/demo_session.h"
#include "scan/data_root.h"
#include "sites/site_table.h"

namespace shuhai::gui {
namespace {

constexpr char kUsage[] = "Usage: shuhai [--data-dir DIR] [--hosts FILE] [--sites DIR] [--demo]\n"
                          "\n"
                          "Opens the window of 书海观潮台.\n"
                          "\n"
                          "  --data-dir DIR  keep the stored lists under DIR (default: the build folder when run\n"
                          "                  from it, else $XDG_DATA_HOME/shuhai/)\n"
                          "  --hosts FILE    host settings, lines HostName=value, applied after DIR/hosts.ini\n"
                          "  --sites DIR     site files (*.toml) read after DIR/sites of the data folder\n"
                          "  --demo          every site served with invented books by a server inside the\n"
                          "                  program; lists stored under DIR/demo/\n"
                          "  --help          show this text\n"
                          "  --version       show the version\n";

struct Options {
    std::string dataDir;
    std::string hostsFile;
    std::string sitesDir;
    bool demo = false;
    std::vector<char*> qtArgs; // what is left for the application object
};

// Chromium's sandbox cannot start for the root user; the web engine then refuses to
// run unless it is told to go without.
void AllowWebEngineAsRoot()
{
    if (::geteuid() != 0)
        return;
    std::string flags;
    if (const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        flags = given;
    if (flags.find("--no-sandbox") != std::string::npos)
        return;
    if (!flags.empty())
        flags += ' ';
    flags += "--no-sandbox";
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

// The icon of the title bar and the task bar; the desktop file name ties the window to
// its menu entry.
void SetProgramIcon()
{
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.shuhai.shuhai"));
}

} // namespace

QIcon ProgramIcon()
{
    // The files are read as what they are: an image reader left to find the format first
    // loads every image plugin there is, to ask each.
    QIcon icon;
    for (const int size : kProgramIconSizes) {
        QImageReader reader(QStringLiteral(":/icons/shuhai-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

int RunApplication(int argc, char** argv, const StartupHooks& hooks)
{
    Options options;
    options.qtArgs.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("shuhai %s\n", SHUHAI_VERSION);
            return 0;
        }
        if (arg == "--demo") {
            options.demo = true;
            continue;
        }
        if (arg == "--data-dir" || arg == "--hosts" || arg == "--sites") {
            // An empty value names no folder or file: it is not taken for the default.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "shuhai: %s needs a value, not an empty one (see shuhai --help)\n", arg.c_str());
                return 2;
            }
            (arg == "--data-dir"       ? options.dataDir
                    : arg == "--hosts" ? options.hostsFile
                                       : options.sitesDir)
                = argv[++i];
            continue;
        }
        options.qtArgs.push_back(argv[i]);
    }
    options.qtArgs.push_back(nullptr);
    if (!options.sitesDir.empty())
        if (const std::string problem = SitesFolderProblem(options.sitesDir); !problem.empty()) {
            std::fprintf(stderr, "shuhai: --sites: %s\n", problem.c_str());
            return 2;
        }

    // Start-up. Step 1 of the classic start-up, the OLE initialisation, has no
    // counterpart on this platform.
    // The OpenGL context the web engine shares is made with the forum's view, after the
    // first frame (WebEngineBrowser): made here, it would hold up the window.
    AllowWebEngineAsRoot();
    int qtArgc = static_cast<int>(options.qtArgs.size()) - 1;
    QApplication app(qtArgc, options.qtArgs.data());
    QCoreApplication::setApplicationName(QStringLiteral("shuhai"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SHUHAI_VERSION));
    SetProgramIcon();
    UseChineseTranslations();
    // The application title (message-box captions) is ApplicationTitle().
    const QStringList rest = QCoreApplication::arguments().mid(1);
    if (!rest.isEmpty()) {
        std::fprintf(
            stderr, "shuhai: unknown argument \"%s\" (see shuhai --help)\n", rest.front().toLocal8Bit().constData());
        return 2;
    }

    // The sites of the run, read from the data folder the user named (with --demo too,
    // whose lists are stored in a folder of their own) and handed to the window.
    FormOptions formOptions;
    formOptions.dataRoot = ResolveDataRoot(options.dataDir);
    formOptions.hostsFile = options.hostsFile;
    const SiteRegistry sites = LoadSites(SiteFolders(formOptions.dataRoot, options.sitesDir), options.demo);
    std::optional<demo::DemoSession> session; // the sample server runs while the window does
    if (options.demo) {
        try {
            // The sample server serves every site the window will show, the user's too.
            session.emplace(formOptions.dataRoot, sites.sites, sites.DefaultHosts());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "shuhai: --demo: %s\n", e.what());
            return 2;
        }
        formOptions.dataRoot = session->dataRoot();
        formOptions.demoHosts = session->hostLines();
    }
    TForm1 form(sites, std::move(formOptions));
    if (hooks.onFirstFrame)
        QObject::connect(&form, &TForm1::firstFrameShown, &form, [&form, &hooks] { hooks.onFirstFrame(form); });
    form.show();
    return app.exec();
    // Shut-down: the window goes with `form`; what it remembers was saved as it closed.
}

} // namespace shuhai::gui
