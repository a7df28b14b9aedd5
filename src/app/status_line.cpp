// The status line of the refreshed lists, and the batch's progress beside it.
#include "app/status_line.h"

#include <algorithm>
#include <vector>

#include <QHBoxLayout>
#include <QPushButton>
#include <QStringList>

#include "sites/reasons_chinese.h"

namespace shuhai::gui {

// Words the outcome of refreshes in Chinese and shows it in two small widgets. RefreshStatusText
// describes one list and BatchSummaryText a whole batch. StatusLine stores the texts given to
// Record and later shows one by page and list number. BatchProgress expects Start first, then
// Fetching and Done as the batch moves on, and End with the summary; Start may follow End for the
// next batch.
QString RefreshStatusText(
    const ListResult& result, const std::string& host, const QDateTime& at, const std::optional<QDateTime>& shownListOf)
{
    const QString when = QStringLiteral(" · ") + at.toString(QStringLiteral("HH:mm"));
    // A warning (a cookie file others may read) holds whatever came of the list.
    const QString warning = result.warning.empty()
        ? QString()
        : QStringLiteral(" · 注意：") + QString::fromStdString(WarningInChinese(result.warning));
    if (result.hasEntries())
        return QStringLiteral("已更新") + when + warning;
    QString text = QStringLiteral("更新失败：") + QString::fromStdString(FailureChinese(result.failure, host)) + when;
    if (shownListOf) {
        const QString format
            = shownListOf->date() == at.date() ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm");
        text += QStringLiteral(" · 显示 %1 的榜单").arg(shownListOf->toString(format));
    }
    return text + warning;
}

QString BatchSummaryText(const BatchReport& report, const HostTable& hosts)
{
    // A vector searched from the front, because a map would sort the reasons and lose the order
    // they were met in. Two failures are counted together when their whole text, host included, is
    // the same.
    std::vector<std::pair<std::string, int>> reasons;
    for (const FailedList& failed : report.failed) {
        const BatchList& list = failed.list;
        const std::string reason = FailureChinese(failed.failure, ListHost(*list.site, list.index, hosts));
        const auto same = std::find_if(
            reasons.begin(), reasons.end(), [&reason](const auto& counted) { return counted.first == reason; });
        if (same == reasons.end())
            reasons.emplace_back(reason, 1);
        else
            ++same->second;
    }
    // The failed lists must be counted in `stored` as well: 12 stored with 2 failed gives 10 lists
    // with books.
    QString text = QStringLiteral("%1：%2 / %3 个榜单，%4 个有书，%5 个失败")
                       .arg(report.cancelled ? QStringLiteral("更新已取消") : QStringLiteral("更新完成"))
                       .arg(report.stored)
                       .arg(report.total)
                       .arg(report.stored - report.failed.size())
                       .arg(report.failed.size());
    if (!reasons.empty()) {
        QStringList counted;
        for (const auto& [reason, count] : reasons)
            counted << QString::fromStdString(reason) + QStringLiteral(" ×") + QString::number(count);
        text += QStringLiteral("（") + counted.join(QStringLiteral("；")) + QStringLiteral("）");
    }
    // Counts the failures whose earlier list was left in place; with none the clause is left out.
    const auto kept = std::count_if(
        report.failed.begin(), report.failed.end(), [](const FailedList& failed) { return failed.kept; });
    if (kept > 0)
        text += QStringLiteral("，%1 个保留原有榜单").arg(kept);
    if (!report.skipped.empty())
        text += QStringLiteral("，%1 个未记入历史（下次更新时记入）").arg(report.skipped.size());
    return text;
}

StatusLine::StatusLine(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    setContentsMargins(4, 1, 4, 1);
}

void StatusLine::Record(int page, int index, QString text)
{
    // A later refresh of the same list replaces its text.
    kept_[{ page, index }] = std::move(text);
}

void StatusLine::ShowList(int page, int index)
{
    const auto it = kept_.find({ page, index });
    // A list without a record, or an index of -1, empties the line, so no other list's status
    // stays behind.
    setText(it == kept_.end() ? QString() : it->second);
}

BatchProgress::BatchProgress(QWidget* parent)
    : QWidget(parent)
    , text_(new QLabel(this))
    , cancel_(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("BatchProgress"));
    text_->setObjectName(QStringLiteral("BatchProgressText"));
    cancel_->setObjectName(QStringLiteral("BatchCancel"));
    cancel_->setAutoDefault(false);
    // A long summary is cut off rather than widening the window; the tip shows it whole.
    text_->setMinimumWidth(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(text_, 1);
    layout->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &BatchProgress::CancelWanted);
    hide();
}

void BatchProgress::Start(size_t total)
{
    total_ = total;
    done_ = 0;
    fetching_.clear();
    cancel_->show();
    // Show writes the counter text, while show below makes the widget visible; both are needed, as
    // the constructor hides it.
    Show();
    show();
}

void BatchProgress::Fetching(const QString& caption)
{
    fetching_ = caption;
    Show();
}

void BatchProgress::Done(size_t done)
{
    // The count does not go back: after 5, a late 4 leaves it at 5.
    done_ = std::max(done_, done);
    Show();
}

void BatchProgress::End(const QString& summary)
{
    // The widget itself stays visible so that the summary can be read; Start brings the button
    // back.
    cancel_->hide();
    text_->setText(summary);
    text_->setToolTip(summary);
}

QString BatchProgress::text() const
{
    return text_->text();
}

void BatchProgress::Show()
{
    QString text = QStringLiteral("%1 / %2").arg(done_).arg(total_);
    if (!fetching_.isEmpty())
        text += QStringLiteral(" · ") + fetching_;
    text_->setText(text);
    // Removes the tooltip that End set for the batch before.
    text_->setToolTip(QString());
}

} // namespace shuhai::gui
