// A filter over a shown book list: the rows whose fields hold every typed word, live;
// the entries themselves stay untouched in the model under it.
#pragma once

#include <optional>
#include <vector>

#include <QLineEdit>
#include <QSortFilterProxyModel>

#include "history/filter.h"

namespace shuhai::gui {

class ListFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ListFilterProxy(QObject* parent = nullptr);

    // `model` is an EntryListModel: its entries' fields are searched.
    void setSourceModel(QAbstractItemModel* model) override;
    // The typed words; empty shows every row.
    void SetQuery(const QString& query);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Whether each row holds the query, found once a query and fill, not once a row.
    const std::vector<char>& Shown() const;

    RowFilter filter_ { "" };
    // What is searched, taken once after each fill instead of at every keystroke.
    mutable std::optional<FilterText> text_;
    mutable std::optional<std::vector<char>> shown_;
};

// The box above a book list that drives its filter.
class ListFilterBox final : public QLineEdit {
    Q_OBJECT

public:
    ListFilterBox(ListFilterProxy* proxy, QWidget* parent = nullptr);
};

} // namespace shuhai::gui
