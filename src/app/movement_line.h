// Beside the status line under the page control: how the shown list moved at its
// refresh, or, for a list shown as "没有", the offer of its last good snapshot.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace shuhai::gui {

class MovementLine final : public QWidget {
    Q_OBJECT

public:
    explicit MovementLine(QWidget* parent = nullptr);

    // "新上榜 3 · 上升 5 · 下降 4 · 跌出 2", the dropped books in its tooltip.
    void ShowSummary(const QString& summary, const QString& dropped);
    // Offers the last good snapshot, taken at `time`, in place of a summary; an empty
    // time withdraws the offer.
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
