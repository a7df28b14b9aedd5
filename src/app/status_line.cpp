// The status line of the refreshed lists.
#include "app/status_line.h"

#include "sites/batch_refresh.h"

namespace shuhai::gui {

QString RefreshStatusText(
    const ListResult& result, const std::string& host, const QDateTime& at, const std::optional<QDateTime>& shownListOf)
{
    const QString when = QStringLiteral(" · ") + at.toString(QStringLiteral("HH:mm"));
    if (result.hasEntries())
        return QStringLiteral("已更新") + when;
    QString text = QStringLiteral("更新失败：") + QString::fromStdString(FailureChinese(result.failure, host)) + when;
    if (shownListOf) {
        const QString format
            = shownListOf->date() == at.date() ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm");
        text += QStringLiteral(" · 显示 %1 的榜单").arg(shownListOf->toString(format));
    }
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
    kept_[{ page, index }] = std::move(text);
}

void StatusLine::ShowList(int page, int index)
{
    const auto it = kept_.find({ page, index });
    setText(it == kept_.end() ? QString() : it->second);
}

} // namespace shuhai::gui
