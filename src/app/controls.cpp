// The window's list boxes and memos.
#include "app/controls.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace shuhai::gui {

// Draws list rows by hand and tells the user's selection changes from the program's. Input
// handlers run the view's own handling inside AsUser, which raises userDepth_; selectionChanged,
// which Qt calls when the selection moves, marks changedByUser_ while that depth is above zero,
// and AsUser emits userSelectionChanged after the outermost handler is through. Row numbers going
// in and out of ListBox are those of items_, mapped through proxy_ once a filter is set. Row
// heights come from laying out a sample line and do not fall below kRowHeight.
int RowHeightFor(const QFont& font)
{
    // A line the way the lists show them: Chinese, brackets, "_" and letters that
    // reach below the baseline; the layout takes the tallest font the line uses.
    QTextLayout layout(QStringLiteral("『书_gjy』【总排行榜_所有分类】"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return std::max(kRowHeight, static_cast<int>(std::ceil(line.height())));
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // The pen, font and clip set below would otherwise carry over into whatever the view paints
    // next with this painter.
    painter->save();
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // The text is neither shortened nor wrapped, so the clip is what keeps a long item inside its
    // row.
    painter->setClipRect(option.rect);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        index.data(Qt::DisplayRole).toString());
    painter->restore();
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the QStyleOption base, such as the rectangle, state and palette, which the
        // two option types have in common.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        if (const QWidget* w = option.widget)
            w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, w);
    }
}

// ListBox turns on uniform item sizes, so the view may take one row's answer for all of them; the
// height must therefore not depend on the index.
QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same size; the width is the view's, the text is clipped.
    return { option.rect.width() > 0 ? option.rect.width() : 1, RowHeightFor(option.font) };
}

ListBox::ListBox(QWidget* parent)
    : QListView(parent)
    , items_(new EntryListModel(this))
{
    setModel(items_);
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
}

// The source is set first, so the view meets a proxy that already has rows. setModel also gives
// the view a new selection model, so a selection made earlier does not survive the switch.
void ListBox::ShowThrough(QAbstractProxyModel* proxy)
{
    proxy->setSourceModel(items_);
    proxy_ = proxy;
    setModel(proxy);
}

int ListBox::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    // With a filter showing source rows 2, 5 and 9, selecting the second visible row gives 5, not
    // 1.
    return proxy_ ? proxy_->mapToSource(rows.front()).row() : rows.front().row();
}

bool ListBox::SelectRow(int row)
{
    QModelIndex index = items_->index(row, 0);
    if (proxy_)
        index = proxy_->mapFromSource(index);
    // Covers both a row number outside the list and a row the filter hides: either way the index
    // is invalid and the selection stays as it was.
    if (!index.isValid())
        return false;
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

// A counter rather than a flag, so that a handler entered from within another does not end the
// user's action early. The signal waits for the outermost one, and several changes in one action
// give one signal.
template <typename Handle> void ListBox::AsUser(Handle&& handle)
{
    ++userDepth_;
    handle();
    --userDepth_;
    if (userDepth_ == 0 && changedByUser_) {
        // Cleared before the signal, so a slot that leads back into AsUser does not report the
        // same change again.
        changedByUser_ = false;
        emit userSelectionChanged();
    }
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    AsUser([&] { QListView::mousePressEvent(event); });
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    AsUser([&] { QListView::mouseMoveEvent(event); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    AsUser([&] { QListView::mouseReleaseEvent(event); });
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    AsUser([&] { QListView::mouseDoubleClickEvent(event); });
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    // Enter does not reach the base class, so the view neither acts on it nor moves the selection;
    // accepting it keeps it from passing on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enterPressed();
        return;
    }
    AsUser([&] { QListView::keyPressEvent(event); });
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    // The change is just noted here, because the view is still in the middle of handling the
    // event; AsUser reports it afterwards.
    if (userDepth_ > 0)
        changedByUser_ = true;
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // A classic single-selection list box cannot be emptied by the user: Ctrl+click or
    // Ctrl+Space on the selected item keeps it selected.
    const auto flags = QListView::selectionCommand(index, event);
    // Only commands that would take the selection away are replaced. A plain click on another row
    // yields ClearAndSelect, which has neither flag, and moves the selection as usual.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class goes first, so the word under the pointer is already selected when the slots
    // run.
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace shuhai::gui
