// plain_window: the peer of `shuhai_probe startup`, a plain Qt window of fourteen tabs
// with no content of ours. Prints the time from launch to its first frame, then quits.
// The launch is SHUHAI_PROBE_LAUNCH_NS (nanoseconds of the real-time clock, as
// `date +%s%N` gives them) when set, else the start of main().
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace {

int64_t NowNs()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t { t.tv_sec } * 1000000000 + t.tv_nsec;
}

// Reports the window's first expose, as the probe reports the program's first frame.
class FirstFrame final : public QObject {
public:
    explicit FirstFrame(int64_t launch)
        : launch_(launch)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [this] {
                std::printf("first frame: %.1f ms after launch\n", (NowNs() - launch_) / 1e6);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    int64_t launch_;
};

} // namespace

int main(int argc, char** argv)
{
    const char* given = std::getenv("SHUHAI_PROBE_LAUNCH_NS");
    const int64_t launch = given ? std::strtoll(given, nullptr, 10) : NowNs();
    QApplication app(argc, argv);
    QTabWidget tabs;
    for (int i = 1; i <= 14; ++i)
        tabs.addTab(new QLabel(QStringLiteral("第 %1 页").arg(i)), QStringLiteral("页面 %1").arg(i));
    tabs.resize(1024, 700);
    FirstFrame firstFrame(launch);
    tabs.winId(); // the window exists, so its expose can be watched
    tabs.windowHandle()->installEventFilter(&firstFrame);
    tabs.show();
    return app.exec();
}
