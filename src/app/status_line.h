// The line under the page control: how the shown list moved at its refresh, or why its
// refresh failed, with the offer of the list's last good snapshot.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace shuhai::gui {

class StatusLine final : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    // "新上榜 3 · 上升 5 · 下降 4 · 跌出 2", the dropped books in its tooltip.
    void ShowSummary(const QString& summary, const QString& dropped);
    // "更新失败：www.xs520.com 连接超时 · 12:03"; empty when the reason is not known.
    void ShowFailure(const QString& text);
    // Offers the last good snapshot, taken at `time`, beside what the line says; an
    // empty time withdraws the offer.
    void OfferLastGood(const QString& time);
    void Clear();

    QString Text() const;
    QString ToolTip() const;
    QPushButton* LastGoodButton() const { return lastGood_; }

signals:
    void LastGoodWanted();

private:
    QLabel* text_;
    QPushButton* lastGood_;
};

} // namespace shuhai::gui
