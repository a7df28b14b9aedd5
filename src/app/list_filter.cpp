// The book-list filter and its box.
#include "app/list_filter.h"

namespace shuhai::gui {

ListFilterProxy::ListFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void ListFilterProxy::setSourceModel(QAbstractItemModel* model)
{
    QSortFilterProxyModel::setSourceModel(model);
    rowsTaken_ = false;
    const auto forget = [this] { rowsTaken_ = false; };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
}

void ListFilterProxy::SetQuery(const QString& query)
{
    filter_ = RowFilter(query.toStdString());
    invalidateRowsFilter();
}

bool ListFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (filter_.empty())
        return true;
    if (!rowsTaken_) {
        const QAbstractItemModel* model = sourceModel();
        rows_.clear();
        for (int row = 0; row < model->rowCount(); ++row)
            rows_.push_back(model->index(row, 0).data().toString().toStdString());
        rowsTaken_ = true;
    }
    return sourceRow < static_cast<int>(rows_.size()) && filter_.Matches(rows_[static_cast<size_t>(sourceRow)]);
}

ListFilterBox::ListFilterBox(ListFilterProxy* proxy, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("listFilter"));
    setPlaceholderText(QStringLiteral("筛选：书名、作者、类别"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, proxy, &ListFilterProxy::SetQuery);
}

} // namespace shuhai::gui
