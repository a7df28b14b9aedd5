// The items of a list box: GBK byte strings kept exactly, shown as UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QString>

#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai::gui {

// Holds the items as the core gives them (GBK bytes, unchanged) and converts a row for
// display only when the view asks for it, so that filling ten thousand rows costs no
// more than moving the vector in.
class EntryListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // The item's bytes as a QByteArray.
    static constexpr int kBytesRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // The items and their fields; fields that do not cover them are recovered from the
    // texts where they are needed. `save` is the number of the save whose list they are,
    // as its recorder gave it (SnapshotOutcome::save); 0 for items shown otherwise.
    void SetEntries(BookList entries, EntryFields fields = {}, uint64_t save = 0);
    // The fields of the items shown, found after they were; the rows stay as they are.
    void SetFields(EntryFields fields);
    void Clear();
    const BookList& Entries() const { return *entries_; }
    // The items of this fill, for work on another thread: never changed, only replaced.
    std::shared_ptr<const BookList> SharedEntries() const { return entries_; }
    const EntryFields& Fields() const { return fields_; }
    // Which save's list the items are: the report of its snapshot finds them by it.
    uint64_t Save() const { return save_; }
    const std::string& At(int row) const { return entries_->at(static_cast<size_t>(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void fieldsChanged();

private:
    std::shared_ptr<const BookList> entries_ = std::make_shared<const BookList>();
    EntryFields fields_;
    uint64_t save_ = 0;
    mutable std::vector<QString> shown_; // display text, converted on first use
    mutable std::vector<bool> converted_;
};

} // namespace shuhai::gui
