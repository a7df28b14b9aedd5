// The window's list boxes and memos: rows of one fixed height, and events that fire for the
// user's own actions only.
#pragma once

#include <QAbstractProxyModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

#include "app/entry_list_model.h"

namespace shuhai::gui {

// The classic row height; rows grow beyond it only where the font needs more.
inline constexpr int kRowHeight = 13;

// The height of a row in `font`: the height of a line of Chinese text with
// descenders (the fallback font for the Chinese glyphs included), at least kRowHeight.
int RowHeightFor(const QFont& font);

// Draws a row the way the classic owner-drawn list box does by default: the background
// (highlight when selected), then the text on one line, vertically centred, 2 pixels in
// from the left, "&" as an ordinary character.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A single-selection list box over an EntryListModel. userSelectionChanged is emitted
// when a mouse or keyboard action of the user has changed the selection, after the view
// has handled that action; changes made by the program (filling, emptying, selecting
// in code) emit nothing.
class ListBox final : public QListView {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    EntryListModel* Items() const { return items_; }
    // Shows the items through `proxy` (a filter); rows and items stay those of Items().
    void ShowThrough(QAbstractProxyModel* proxy);
    // The selected row of Items(), or -1.
    int SelectedRow() const;
    // Selects row `row` of Items() and scrolls to it; false when no such row is shown.
    bool SelectRow(int row);
    // The selected item's bytes; only valid when SelectedRow() >= 0.
    const std::string& SelectedItem() const { return items_->At(SelectedRow()); }

signals:
    void userSelectionChanged();
    // Enter or Return on the list; the selection stays as it is.
    void enterPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

private:
    template <typename Handle> void AsUser(Handle&& handle);

    EntryListModel* items_;
    QAbstractProxyModel* proxy_ = nullptr;
    int userDepth_ = 0;
    bool changedByUser_ = false;
};

// A multi-line text box that reports double clicks (after selecting as usual).
class MemoBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace shuhai::gui
