// The desktop's default web browser through xdg-open, with its failure reported.
#include "app/desktop_browser.h"

#include <utility>

#include <QApplication>
#include <QProcess>

#include "app/message_box.h"

namespace shuhai::gui {
namespace {

// How long the window waits for xdg-open to give up: it does so at once when the
// desktop has no browser, while a browser it starts may keep it running for long.
constexpr int kQuickAnswerMs = 400;

QString NoBrowser(const QString& reason)
{
    return QStringLiteral("没有可用的浏览器（%1）。请设置桌面的默认浏览器，或把环境变量 BROWSER "
                          "设为浏览器程序。")
        .arg(reason);
}

// xdg-open's own words on why it failed, cut to one short line.
QString FailureReason(QProcess& opener)
{
    QString said = QString::fromLocal8Bit(opener.readAllStandardError()).simplified();
    if (said.size() > 200)
        said = said.left(200) + QStringLiteral("…");
    if (said.isEmpty())
        said = QStringLiteral("退出码 %1").arg(opener.exitCode());
    return QStringLiteral("xdg-open：") + said;
}

bool Failed(const QProcess& opener)
{
    return opener.exitStatus() != QProcess::NormalExit || opener.exitCode() != 0;
}

} // namespace

XdgDesktopBrowser::XdgDesktopBrowser(MessageBox messages)
    : messages_(std::move(messages))
{
}

void XdgDesktopBrowser::OpenUrl(const std::string& url)
{
    auto* opener = new QProcess(&openers_);
    opener->setProcessChannelMode(QProcess::SeparateChannels);
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->start(QStringLiteral("xdg-open"), { QString::fromStdString(url) });
    if (!opener->waitForStarted()) {
        delete opener;
        throw BrowserError(NoBrowser(QStringLiteral("找不到 xdg-open")).toStdString());
    }
    if (opener->waitForFinished(kQuickAnswerMs)) {
        const bool failed = Failed(*opener);
        const QString reason = failed ? FailureReason(*opener) : QString();
        delete opener;
        if (failed)
            throw BrowserError(NoBrowser(reason).toStdString());
        return;
    }
    // Still running: a browser is starting, or xdg-open is slow to fail; a late
    // failure is told when it comes.
    QObject::connect(opener, &QProcess::finished, opener, [opener, messages = messages_] {
        if (Failed(*opener))
            messages.Show(QApplication::activeWindow(), NoBrowser(FailureReason(*opener)));
        opener->deleteLater();
    });
}

} // namespace shuhai::gui
