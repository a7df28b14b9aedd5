// "排名走势": a book's rank over time, one line a list it stood on, rank 1 at the top.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QChartView>
#include <QString>

#include "history/history.h"

namespace shuhai::gui {

class RankChart final : public QChartView {
    Q_OBJECT

public:
    // The caption a site is shown by (its key for a site the window has no page of).
    using SiteCaption = std::function<QString(const std::string& siteKey)>;

    explicit RankChart(SiteCaption caption, QWidget* parent = nullptr);

    // Draws the points of one book (History::Trend), titled with the book's name.
    void SetTrend(const QString& title, const std::vector<TrendPoint>& points);
    // An empty chart saying that the points of `title` are being looked up.
    void ShowSearching(const QString& title);

private:
    void Replace(QChart* chart);

    SiteCaption caption_;
};

} // namespace shuhai::gui
