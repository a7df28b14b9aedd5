// The status line under the page control: how the last refresh of the shown list went
// and when, kept for every list refreshed in this run.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QLabel>

#include "sites/refresh.h"

namespace shuhai::gui {

// "更新失败：www.xs520.com 连接超时 · 12:03" for a list that gave "没有" or nothing,
// "已更新 · 12:03" for one with entries. `host` names the list's host. For a failed
// refresh that kept the stored list, `shownListOf` is when that list was fetched:
// "… · 12:44 · 显示 12:41 的榜单", with its date when it is not of the day of `at`.
QString RefreshStatusText(const ListResult& result, const std::string& host, const QDateTime& at,
    const std::optional<QDateTime>& shownListOf = std::nullopt);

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

} // namespace shuhai::gui
