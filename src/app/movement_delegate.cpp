// The movement markers of a book list.
#include "app/movement_delegate.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QPainter>

#include "app/entry_list_model.h"
#include "scan/encoding.h"

namespace shuhai::gui {
namespace {

// Rising and new books in red, falling ones in green, as rankings are read here.
QColor MarkerColor(Move move)
{
    return move == Move::Down ? QColor(0x1a, 0x8a, 0x3a) : QColor(0xd0, 0x20, 0x20);
}

// The star of a followed book, gold as on a bookmark.
const QColor kFollowedColor(0xc8, 0x8a, 0x00);

// The row of the model the markers were given for, through any filter in between.
int SourceRow(const QModelIndex& index)
{
    QModelIndex source = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model()))
        source = proxy->mapToSource(source);
    return source.row();
}

} // namespace

MovementDelegate::MovementDelegate(EntryListModel* items, QObject* parent)
    : RowDelegate(parent)
    , items_(items)
{
    connect(items, &QAbstractItemModel::modelReset, this, &MovementDelegate::Clear);
}

void MovementDelegate::SetMovement(const std::optional<Movement>& movement)
{
    moves_.clear();
    summary_.clear();
    dropped_.clear();
    if (movement) {
        moves_ = movement->moves;
        summary_ = QString::fromStdString(SummaryText(*movement));
        QStringList lines;
        for (const auto& entry : movement->dropped)
            lines << QString::fromStdString(GbkToUtf8(entry));
        dropped_ = lines.join(QLatin1Char('\n'));
    }
    emit MovementChanged();
}

void MovementDelegate::Clear()
{
    if (!moves_.empty() || !summary_.isEmpty())
        SetMovement(std::nullopt);
}

QString MovementDelegate::MarkerAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(moves_.size()))
        return {};
    return QString::fromStdString(MarkerText(moves_[static_cast<size_t>(row)]));
}

void MovementDelegate::SetFollowed(std::function<bool(const BookFields&)> followed)
{
    followed_ = std::move(followed);
}

bool MovementDelegate::FollowedAt(const QModelIndex& index) const
{
    const int row = SourceRow(index);
    const BookList& entries = items_->Entries();
    return followed_ && row >= 0 && row < static_cast<int>(entries.size())
        && followed_(BookOf(entries, items_->Fields(), static_cast<size_t>(row)));
}

void MovementDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    RowDelegate::paint(painter, option, index);
    const int row = SourceRow(index);
    const QString moved = MarkerAt(row);
    const bool followed = FollowedAt(index);
    const QString marker = !followed ? moved : moved.isEmpty() ? QStringLiteral("★") : QStringLiteral("★ ") + moved;
    if (marker.isEmpty())
        return;
    painter->save();
    const QFontMetrics metrics(option.font);
    const int width = metrics.horizontalAdvance(marker) + 8;
    const QRect box(option.rect.right() - width, option.rect.top(), width, option.rect.height());
    // A backing of the row's own colour keeps the marker legible over long entries.
    painter->fillRect(
        box, option.palette.brush(option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(moved.isEmpty() ? kFollowedColor : MarkerColor(moves_[static_cast<size_t>(row)].move));
    painter->setFont(option.font);
    painter->drawText(box.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, marker);
    painter->restore();
}

} // namespace shuhai::gui
