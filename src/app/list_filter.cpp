// The book-list filter and its box.
#include "app/list_filter.h"

#include "app/entry_list_model.h"

namespace shuhai::gui {

ListFilterProxy::ListFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void ListFilterProxy::setSourceModel(QAbstractItemModel* model)
{
    QSortFilterProxyModel::setSourceModel(model);
    const auto forget = [this] {
        text_.reset();
        shown_.reset();
    };
    forget();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    // Fields found for the rows shown: the same rows, searched anew.
    connect(static_cast<EntryListModel*>(model), &EntryListModel::fieldsChanged, this, [this, forget] {
        forget();
        if (!filter_.empty())
            invalidateRowsFilter();
    });
}

void ListFilterProxy::SetQuery(const QString& query)
{
    filter_ = RowFilter(query.toStdString());
    shown_.reset();
    invalidateRowsFilter();
}

const std::vector<char>& ListFilterProxy::Shown() const
{
    if (shown_)
        return *shown_;
    const auto* items = static_cast<const EntryListModel*>(sourceModel());
    if (!text_)
        text_.emplace(items->Entries(), items->Fields());
    shown_.emplace(text_->entries(), 0);
    for (const int row : text_->Matching(filter_))
        (*shown_)[static_cast<size_t>(row)] = 1;
    return *shown_;
}

bool ListFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (filter_.empty())
        return true;
    const std::vector<char>& shown = Shown();
    return sourceRow >= 0 && sourceRow < static_cast<int>(shown.size()) && shown[static_cast<size_t>(sourceRow)];
}

ListFilterBox::ListFilterBox(ListFilterProxy* proxy, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("listFilter"));
    setPlaceholderText(QStringLiteral("筛选：书名、作者、类别"));
    // The clear button shows only while the box holds text, and looking its icon up in the
    // desktop's theme costs more than the rest of the page: it comes with the first text.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && !isClearButtonEnabled())
            setClearButtonEnabled(true);
    });
    connect(this, &QLineEdit::textChanged, proxy, &ListFilterProxy::SetQuery);
}

} // namespace shuhai::gui
