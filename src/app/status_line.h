// The status line under the page control: how the last refresh of the shown list went
// and when, kept for every list refreshed in this run; and beside it the progress of a
// batch refresh with its "取消", then the batch's summary.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QLabel>

#include "sites/batch_refresh.h"
#include "sites/refresh.h"

class QPushButton;

namespace shuhai::gui {

// "更新失败：www.xs520.com 连接超时 · 12:03" for a list that gave "没有" or nothing,
// "已更新 · 12:03" for one with entries. `host` names the list's host. For a failed
// refresh that kept the stored list, `shownListOf` is when that list was fetched:
// "… · 12:44 · 显示 12:41 的榜单", with its date when it is not of the day of `at`.
// Either ends with the refresh's warning: "… · 注意：cookies/xs520.txt 存有登录信息…".
QString RefreshStatusText(const ListResult& result, const std::string& host, const QDateTime& at,
    const std::optional<QDateTime>& shownListOf = std::nullopt);

// How a batch ended, as the command line sums it up: "更新完成：12 / 12 个榜单，10 个有书，
// 2 个失败（127.0.0.1:80 服务器回应 404 ×2），1 个保留原有榜单", the reasons counted in the
// order first met, then the snapshots not recorded; "更新已取消：…" for a cancelled one.
QString BatchSummaryText(const BatchReport& report, const HostTable& hosts);

class StatusLine final : public QLabel {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    // Keeps the status of list `index` of window page `page`.
    void Record(int page, int index, QString text);
    // Shows the status kept for that list; empty when it was not refreshed in this run.
    void ShowList(int page, int index);

private:
    std::map<std::pair<int, int>, QString> kept_;
};

// "3 / 12 · 79文学网 · 月推荐榜" and "取消" while a batch runs; its summary after it.
class BatchProgress final : public QWidget {
    Q_OBJECT

public:
    explicit BatchProgress(QWidget* parent = nullptr);

    void Start(size_t total);
    // The list whose fetch has started, UTF-8.
    void Fetching(const QString& caption);
    void Done(size_t done);
    // The batch has ended: `summary` stays shown, without "取消".
    void End(const QString& summary);

    QString text() const;

signals:
    void CancelWanted();

private:
    void Show();

    QLabel* text_;
    QPushButton* cancel_;
    size_t total_ = 0;
    size_t done_ = 0;
    QString fetching_;
};

} // namespace shuhai::gui
