// Draws how each book of a list moved ("新", "↑3", "↓2") at the right edge of its row,
// over the row as a list box paints it: the entry's text is never changed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "app/controls.h"
#include "history/book.h"
#include "history/movement.h"

namespace shuhai::gui {

class MovementDelegate final : public RowDelegate {
    Q_OBJECT

public:
    // Clears the markers whenever `items` is emptied or filled again.
    explicit MovementDelegate(EntryListModel* items, QObject* parent = nullptr);

    // The markers of the list's rows in source order; std::nullopt removes them.
    void SetMovement(const std::optional<Movement>& movement);
    void Clear();
    // The marker of a source row, empty when it has none.
    QString MarkerAt(int row) const;
    // "新上榜 3 · 上升 5 · 下降 4 · 跌出 2", empty without a movement.
    const QString& Summary() const { return summary_; }
    // The dropped books' entries as UTF-8 lines, for the summary's tooltip.
    const QString& DroppedText() const { return dropped_; }

    // Whether a book is followed: rows naming one, by their fields, get a ★ beside their
    // marker.
    void SetFollowed(std::function<bool(const BookFields& book)> followed);
    // True when the source row's book is followed.
    bool FollowedAt(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void MovementChanged();

private:
    const EntryListModel* items_;
    std::vector<EntryMove> moves_;
    std::function<bool(const BookFields&)> followed_;
    QString summary_;
    QString dropped_;
};

} // namespace shuhai::gui
