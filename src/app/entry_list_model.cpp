// The items of a list box.
#include "app/entry_list_model.h"

#include <QByteArray>

#include "scan/encoding.h"

namespace shuhai::gui {

// Keeps the GBK items behind a shared pointer to const and converts each row to UTF-8 when it is
// first displayed. SetEntries puts a new vector in place instead of altering the old one, so a
// pointer taken from SharedEntries stays intact on another thread, and it resizes the conversion
// cache within the same model reset.
void EntryListModel::SetEntries(BookList entries, EntryFields fields, uint64_t save)
{
    beginResetModel();
    entries_ = std::make_shared<const BookList>(std::move(entries));
    fields_ = std::move(fields);
    save_ = save;
    shown_.assign(entries_->size(), QString());
    converted_.assign(entries_->size(), false);
    endResetModel();
}

void EntryListModel::SetFields(EntryFields fields)
{
    fields_ = std::move(fields);
    emit fieldsChanged();
}

void EntryListModel::Clear()
{
    save_ = 0; // an empty list of a save, which has no rows to reset, is one no more
    if (entries_->empty())
        return;
    SetEntries({});
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: an item has no children, which Qt's views expect to be told for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(entries_->size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A separate flag marks the conversion, since an empty shown_ text could also be the
        // finished result of an empty item.
        if (!converted_[row]) {
            shown_[row] = QString::fromStdString(GbkToUtf8((*entries_)[row]));
            converted_[row] = true;
        }
        return shown_[row];
    case kBytesRole:
        return QByteArray((*entries_)[row].data(), static_cast<qsizetype>((*entries_)[row].size()));
    default:
        return {};
    }
}

} // namespace shuhai::gui
