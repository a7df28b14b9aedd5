// The find panel: field, table, and the list behind a double-clicked row.
#include "app/find_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "scan/encoding.h"

namespace shuhai::gui {
namespace {

// Hands the text of the field to the search_ callback and lists the hits in a table whose row n
// stands for hits_[n]. Run numbers each search and empties the table first; an answer, whether it
// comes at once or later, reaches Show only while its number is still the newest. A double click
// turns the row back into its hit and passes it on with HitChosen.
QString Utf8(const std::string& gbk)
{
    return QString::fromStdString(GbkToUtf8(gbk));
}

} // namespace

FindPanel::FindPanel(Search search, SiteCaption caption, QWidget* parent)
    : QWidget(parent)
    , search_(std::move(search))
    , caption_(std::move(caption))
    , field_(new QLineEdit(this))
    , table_(new QTableWidget(0, 5, this))
    , state_(new QLabel(QStringLiteral("查找中…"), this))
{
    setWindowTitle(QStringLiteral("在所有榜单中查找"));
    field_->setObjectName(QStringLiteral("findField"));
    field_->setPlaceholderText(QStringLiteral("书名或作者"));
    field_->setClearButtonEnabled(true);
    table_->setObjectName(QStringLiteral("findTable"));
    table_->setHorizontalHeaderLabels({ QStringLiteral("网站"), QStringLiteral("榜单"), QStringLiteral("排名"),
        QStringLiteral("时间"), QStringLiteral("条目") });
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    state_->setObjectName(QStringLiteral("findState"));
    state_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(state_);
    layout->addWidget(table_);
    connect(field_, &QLineEdit::returnPressed, this, &FindPanel::Run);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // The row number indexes hits_ directly, so the table must keep the order Show filled it
        // in; sorting the table would break this link.
        const FindHit& hit = hits_.at(static_cast<size_t>(row));
        // The arguments are built as copies before the signal goes out, so a slot may start a new
        // search, which replaces hits_, without disturbing them.
        emit HitChosen(QString::fromStdString(hit.siteKey),
            QByteArray(hit.listName.data(), static_cast<qsizetype>(hit.listName.size())),
            QByteArray(hit.entry.data(), static_cast<qsizetype>(hit.entry.size())), row);
    });
}

void FindPanel::SearchFor(const QString& text)
{
    field_->setText(text);
    Run();
}

bool FindPanel::Searching() const
{
    // Asks whether the label was hidden explicitly, not whether it is on screen, so a search
    // counts even while the panel itself is not shown.
    return !state_->isHidden();
}

void FindPanel::Run()
{
    // Counted before the check for empty text, so that running with an emptied field also makes a
    // pending answer outdated.
    const uint64_t search = ++searches_;
    const std::string text = field_->text().trimmed().toStdString();
    Show({});
    if (text.empty())
        return;
    // Must come before search_: the answer may arrive within that call, and showing the label
    // afterwards would leave it up with the search already over.
    state_->show();
    search_(text, [panel = QPointer(this), search](std::vector<FindHit> hits) {
        // The pointer is null once the panel is gone. With search 2 started while 1 is under way,
        // searches_ is 2 and the late answer of 1 is dropped.
        if (panel && panel->searches_ == search)
            panel->Show(std::move(hits));
    });
}

void FindPanel::Show(std::vector<FindHit> hits)
{
    state_->hide();
    hits_ = std::move(hits);
    // Shrinking the table deletes the surplus items, and setItem below hands each new one over to
    // the table, so nothing is freed by hand.
    table_->setRowCount(static_cast<int>(hits_.size()));
    for (int row = 0; row < static_cast<int>(hits_.size()); ++row) {
        const FindHit& hit = hits_[static_cast<size_t>(row)];
        const QString cells[] = { caption_(hit.siteKey), Utf8(hit.listName), QString::number(hit.rank),
            QString::fromStdString(FormatTime(hit.time)), Utf8(hit.entry) };
        for (int column = 0; column < 5; ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table_->resizeColumnsToContents();
}

} // namespace shuhai::gui
