// A filter over a shown book list: the rows whose text holds every typed word, live;
// the entries themselves stay untouched in the model under it.
#pragma once

#include <string>
#include <vector>

#include <QLineEdit>
#include <QSortFilterProxyModel>

#include "history/filter.h"

namespace shuhai::gui {

class ListFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ListFilterProxy(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model) override;
    // The typed words; empty shows every row.
    void SetQuery(const QString& query);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    RowFilter filter_ { "" };
    // The rows' UTF-8 text, taken once after each fill instead of at every keystroke.
    mutable std::vector<std::string> rows_;
    mutable bool rowsTaken_ = false;
};

// The box above a book list that drives its filter.
class ListFilterBox final : public QLineEdit {
    Q_OBJECT

public:
    ListFilterBox(ListFilterProxy* proxy, QWidget* parent = nullptr);
};

} // namespace shuhai::gui
