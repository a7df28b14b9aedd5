// The rank chart: a time axis, a reversed rank axis and a line a list.
#include "app/rank_chart.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>

#include "scan/encoding.h"

namespace shuhai::gui {

RankChart::RankChart(SiteCaption caption, QWidget* parent)
    : QChartView(parent)
    , caption_(std::move(caption))
{
    setObjectName(QStringLiteral("rankChart"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(480, 320);
}

void RankChart::SetTrend(const QString& title, const std::vector<TrendPoint>& points)
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("排名走势：") + title);
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("MM-dd HH:mm"));
    time->setTitleText(QStringLiteral("时间"));
    auto* rank = new QValueAxis;
    rank->setReverse(true); // rank 1 at the top
    rank->setLabelFormat(QStringLiteral("%d"));
    rank->setTitleText(QStringLiteral("排名"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(rank, Qt::AlignLeft);

    std::map<std::pair<std::string, std::string>, QLineSeries*> lines;
    int worst = 1;
    qint64 first = 0, last = 0;
    for (const TrendPoint& p : points) {
        QLineSeries*& series = lines[{ p.siteKey, p.listName }];
        if (series == nullptr) {
            series = new QLineSeries;
            series->setName(caption_(p.siteKey) + QLatin1Char(' ') + QString::fromStdString(GbkToUtf8(p.listName)));
            series->setPointsVisible(true);
            chart->addSeries(series);
            series->attachAxis(time);
            series->attachAxis(rank);
        }
        const qint64 ms = p.time * 1000;
        series->append(static_cast<qreal>(ms), p.rank);
        worst = std::max(worst, p.rank);
        first = first == 0 ? ms : std::min(first, ms);
        last = std::max(last, ms);
    }
    // Half a place of room at either end, so that points at rank 1 are not on the frame.
    rank->setRange(0.5, worst + 0.5);
    rank->setTickType(QValueAxis::TicksDynamic);
    rank->setTickAnchor(1);
    rank->setTickInterval(std::max(1, (worst + 9) / 10));
    // The points fill the width, with a twentieth of their span to spare at either end
    // so that the first and last are not on the frame; a single time still needs a
    // span to be drawn on.
    const qint64 margin = last > first ? std::max<qint64>((last - first) / 20, 1000) : 1800'000;
    time->setRange(QDateTime::fromMSecsSinceEpoch(first - margin), QDateTime::fromMSecsSinceEpoch(last + margin));
    Replace(chart);
}

void RankChart::ShowSearching(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("排名走势：%1（查找中…）").arg(title));
    Replace(chart);
}

void RankChart::Replace(QChart* chart)
{
    // The view gives up the chart it showed; it is deleted here.
    QChart* old = this->chart();
    setChart(chart);
    delete old;
}

} // namespace shuhai::gui
