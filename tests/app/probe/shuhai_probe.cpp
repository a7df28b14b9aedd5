// shuhai_probe: drives the real start-up of the window for screenshots and timings.
//
//   shuhai_probe startup [SHUHAI OPTIONS]
//       prints the time from launch to the window's first frame, then quits. The launch
//       is SHUHAI_PROBE_LAUNCH_NS (nanoseconds of the real-time clock, as `date +%s%N`
//       gives them) when set, else the start of main().
//   shuhai_probe screenshot OUT.png PAGE LIST ENTRY [SHUHAI OPTIONS]
//       selects ranking list LIST on page PAGE and book entry ENTRY (-1: none) as a
//       user would, then saves the window's picture, SHUHAI_PROBE_WAIT_MS (default 300)
//       after the first frame.
//   shuhai_probe history OUT.png CHART.png PAGE LIST ENTRY [SHUHAI OPTIONS]
//       selects list LIST on page PAGE, refreshes it from its site and selects book ENTRY,
//       saves the window's picture (the movement markers and the status line), then
//       the picture of that book's rank chart.
//   shuhai_probe fill COUNT
//       times showing a stored list of COUNT entries, from the selection to the painted
//       rows, then scrolling through it: the slowest of the steps from top to bottom.
//   shuhai_probe filter COUNT
//       times the filter box over a shown list of COUNT entries: each keystroke of a
//       query typed and taken back, and the clearing, until the rows are painted.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/application.h"
#include "app/list_filter.h"
#include "app/message_box.h"
#include "app/unit1.h"
#include "scan/cache_file.h"
#include "scan/files.h"
#include "sites/site_table.h"

namespace {

using shuhai::gui::TForm1;

int64_t NowNs()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t { t.tv_sec } * 1000000000 + t.tv_nsec;
}

// The user's selection of `row`, as the mouse makes it: select, then the list's event.
void Choose(TForm1& form, shuhai::gui::ListBox* list, int row, bool left)
{
    list->setCurrentIndex(list->model()->index(row, 0));
    if (left)
        form.ShowChosenList(list);
    else
        form.ShowChosenBook(list);
}

int WaitMs()
{
    const char* given = std::getenv("SHUHAI_PROBE_WAIT_MS");
    return given ? std::atoi(given) : 300;
}

int Startup(int argc, char** argv)
{
    const char* given = std::getenv("SHUHAI_PROBE_LAUNCH_NS");
    const int64_t launch = given ? std::strtoll(given, nullptr, 10) : NowNs();
    shuhai::gui::StartupHooks hooks;
    hooks.onFirstFrame = [launch](TForm1&) {
        std::printf("first frame: %.1f ms after launch\n", (NowNs() - launch) / 1e6);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    return shuhai::gui::RunApplication(argc, argv, hooks);
}

int Screenshot(const std::string& out, int page, int list, int entry, int argc, char** argv)
{
    shuhai::gui::StartupHooks hooks;
    hooks.onFirstFrame = [=](TForm1& form) {
        form.pages->setCurrentIndex(page);
        if (shuhai::gui::ListBox* left = form.LeftList(page)) {
            Choose(form, left, list, true);
            if (entry >= 0)
                Choose(form, form.BookList(page), entry, false);
        }
        // Time for the page to paint (and the forum page to load), then the picture.
        QTimer::singleShot(WaitMs(), &form, [&form, out] {
            const bool saved = form.grab().save(QString::fromStdString(out), "PNG");
            std::printf("%s %s\n", saved ? "saved" : "could not save", out.c_str());
            qApp->exit(saved ? 0 : 1);
        });
    };
    return shuhai::gui::RunApplication(argc, argv, hooks);
}

bool Save(QWidget& widget, const std::string& out)
{
    const bool saved = widget.grab().save(QString::fromStdString(out), "PNG");
    std::printf("%s %s\n", saved ? "saved" : "could not save", out.c_str());
    return saved;
}

int HistoryShots(const std::string& out, const std::string& chart, int page, int list, int entry, int argc, char** argv)
{
    shuhai::gui::StartupHooks hooks;
    hooks.onFirstFrame = [=](TForm1& form) {
        form.pages->setCurrentIndex(page);
        Choose(form, form.LeftList(page), list, true);
        form.RefreshShownPage();
        Choose(form, form.BookList(page), entry, false);
        QTimer::singleShot(WaitMs(), &form, [&form, out, chart] {
            bool saved = Save(form, out);
            form.trendItem->trigger();
            QWidget* dialog = form.findChild<QWidget*>(QStringLiteral("TrendDialog"));
            QTimer::singleShot(WaitMs(), &form, [dialog, chart, saved]() mutable {
                saved = dialog && Save(*dialog, chart) && saved;
                qApp->exit(saved ? 0 : 1);
            });
        });
    };
    return shuhai::gui::RunApplication(argc, argv, hooks);
}

class NoBrowser final : public shuhai::gui::WebBrowser {
public:
    using WebBrowser::WebBrowser;
    void Navigate(const QString&) override { }
};

// A stored list of `count` entries of the length a ranking page gives (about 150 bytes),
// as list 0 of the site on page 6, in `root`.
void StoreLongList(const shuhai::SiteRegistry& sites, const std::string& root, int count)
{
    const shuhai::Site& site = *sites.OnPage(6);
    shuhai::BookList entries;
    const std::string tail = "\xA1\xBB   \xD7\xF7\xD5\xDF\x3A\xA1\xBE\xC4\xB3\xC8\xCB\xA1\xBF " // 』   作者:【某人】
                             "\xD7\xEE\xD0\xC2\xD5\xC2\xBD\xDA\xA3\xBA\xA1\xBE" // 最新章节：【
                             "\xB5\xDA\xD2\xBB\xB0\xD9\xC1\xE3\xB0\xCB\xD5\xC2\xA1\xBF" // 第一百零八章】
                             "\xB8\xFC\xD0\xC2\xC8\xD5\xC6\xDA\xA3\xBA\xA1\xBE" // 更新日期：【
                             "2008-07-01\xA1\xBF\xD7\xB4\xCC\xAC\xA3\xBA\xA1\xBE" // 2008-07-01】状态：【
                             "\xC1\xAC\xD4\xD8\xD6\xD0\xA1\xBF"; // 连载中】
    for (int i = 0; i < count; ++i)
        entries.push_back("\xA1\xBE\xD0\xFE\xBB\xC3\xC4\xA7\xB7\xA8\xA1\xBF\xA1\xBA" // 【玄幻魔法】『
                          "\xB2\xE2\xCA\xD4\xCA\xE9"
            + // 测试书
            std::to_string(i) + tail);
    shuhai::MakeFolders(shuhai::CacheFolderPath(root, site.folder));
    shuhai::SaveCacheFile(shuhai::CacheFilePath(root, site.folder, site.lists[0]), entries);
}

// The window over a data folder `root` and `sites`, shown on page 6 and settled.
std::unique_ptr<TForm1> ShownForm(QApplication& app, const shuhai::SiteRegistry& sites, const std::string& root)
{
    // The lists chosen between the runs have no stored copy; their message is not shown.
    shuhai::gui::FormOptions options;
    options.messages = shuhai::gui::MessageBox([](QWidget*, const QString&, const QString&) {}, {});
    options.dataRoot = root;
    options.browser = [](QWidget* parent) { return new NoBrowser(parent); };
    auto form = std::make_unique<TForm1>(sites, std::move(options));
    form->show();
    form->pages->setCurrentIndex(6);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        app.processEvents();
    return form;
}

int Fill(int count, int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    const shuhai::SiteRegistry sites = shuhai::LoadSites({});
    StoreLongList(sites, root, count);
    const std::unique_ptr<TForm1> shown = ShownForm(app, sites, root);
    TForm1& form = *shown;

    for (int run = 0; run < 5; ++run) {
        // Away and back, so that every run loads the file anew.
        Choose(form, form.findChild<shuhai::gui::ListBox*>(QStringLiteral("Left_xs520")), 1 + run % 2, true);
        app.processEvents();
        QElapsedTimer timer;
        timer.start();
        Choose(form, form.findChild<shuhai::gui::ListBox*>(QStringLiteral("Left_xs520")), 0, true);
        const double loaded = timer.nsecsElapsed() / 1e6;
        form.findChild<shuhai::gui::ListBox*>(QStringLiteral("Right_xs520"))->viewport()->repaint();
        app.processEvents();
        const double painted = timer.nsecsElapsed() / 1e6;
        std::printf("run %d: %d entries loaded in %.1f ms, rows painted after %.1f ms\n", run + 1,
            form.findChild<shuhai::gui::ListBox*>(QStringLiteral("Right_xs520"))->model()->rowCount(), loaded, painted);
    }
    // A hundred jumps of the scroll bar over the whole list, each painted at once.
    auto* books = form.findChild<shuhai::gui::ListBox*>(QStringLiteral("Right_xs520"));
    QScrollBar* bar = books->verticalScrollBar();
    constexpr int kSteps = 100;
    double slowest = 0;
    double total = 0;
    for (int step = 1; step <= kSteps; ++step) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(static_cast<int>(int64_t { bar->maximum() } * step / kSteps));
        books->viewport()->repaint();
        app.processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        slowest = std::max(slowest, ms);
        total += ms;
    }
    std::printf(
        "scrolling top to bottom in %d steps: %.1f ms a step, the slowest %.1f ms\n", kSteps, total / kSteps, slowest);
    return 0;
}

int Filter(int count, int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    const shuhai::SiteRegistry sites = shuhai::LoadSites({});
    StoreLongList(sites, root, count);
    const std::unique_ptr<TForm1> form = ShownForm(app, sites, root);
    auto* left = form->findChild<shuhai::gui::ListBox*>(QStringLiteral("Left_xs520"));
    auto* books = form->findChild<shuhai::gui::ListBox*>(QStringLiteral("Right_xs520"));
    auto* box = books->parentWidget()->findChild<shuhai::gui::ListFilterBox*>();
    Choose(*form, left, 0, true);
    books->viewport()->repaint();
    app.processEvents();
    std::printf("%d entries shown\n", books->model()->rowCount());

    // A title typed a character at a time down to one row, the box cleared at once, the
    // author every row has, then the title typed again and taken back a character at a
    // time: each step from the box's change until the rows are painted.
    const QString title = QStringLiteral("测试书12345");
    std::vector<QString> steps;
    for (int n = 1; n <= title.size(); ++n)
        steps.push_back(title.left(n));
    steps.push_back(QString());
    steps.push_back(QStringLiteral("某人"));
    for (int n = static_cast<int>(title.size()); n >= 0; --n)
        steps.push_back(title.left(n));
    double slowest = 0;
    for (const QString& text : steps) {
        QElapsedTimer timer;
        timer.start();
        box->setText(text);
        books->viewport()->repaint();
        app.processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        slowest = std::max(slowest, ms);
        std::printf("\"%s\": %d rows in %.1f ms\n", text.toUtf8().constData(), books->model()->rowCount(), ms);
    }
    std::printf("the slowest keystroke: %.1f ms\n", slowest);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // What follows the mode's own arguments goes to the program as its command line.
    const auto rest = [&](int used) {
        std::vector<char*> args { argv[0] };
        for (int i = 2 + used; i < argc; ++i)
            args.push_back(argv[i]);
        return args;
    };
    if (mode == "startup") {
        auto args = rest(0);
        return Startup(static_cast<int>(args.size()), args.data());
    }
    if (mode == "screenshot" && argc >= 6) {
        auto args = rest(4);
        return Screenshot(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
            static_cast<int>(args.size()), args.data());
    }
    if (mode == "history" && argc >= 7) {
        auto args = rest(5);
        return HistoryShots(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
            static_cast<int>(args.size()), args.data());
    }
    if (mode == "fill" && argc >= 3) {
        auto args = rest(1);
        return Fill(std::atoi(argv[2]), static_cast<int>(args.size()), args.data());
    }
    if (mode == "filter" && argc >= 3) {
        auto args = rest(1);
        return Filter(std::atoi(argv[2]), static_cast<int>(args.size()), args.data());
    }
    std::fputs("usage: shuhai_probe startup [OPTIONS] | screenshot OUT.png PAGE LIST ENTRY [OPTIONS]\n"
               "     | history OUT.png CHART.png PAGE LIST ENTRY [OPTIONS] | fill COUNT | filter COUNT\n",
        stderr);
    return 2;
}
