// The status line under the page control.
#include "app/status_line.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace shuhai::gui {

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
    , text_(new QLabel(this))
    , lastGood_(new QPushButton(this))
{
    setObjectName(QStringLiteral("StatusLine"));
    text_->setObjectName(QStringLiteral("StatusText"));
    lastGood_->setObjectName(QStringLiteral("LastGoodButton"));
    lastGood_->setFlat(true);
    lastGood_->setAutoDefault(false);
    lastGood_->setCursor(Qt::PointingHandCursor);
    lastGood_->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline; padding: 0 4px;"));
    lastGood_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(text_);
    layout->addWidget(lastGood_);
    layout->addStretch(1);
    // One line of text always, so that the page above does not move as the line changes.
    setFixedHeight(std::max(text_->sizeHint().height(), lastGood_->sizeHint().height()) + 2);
    connect(lastGood_, &QPushButton::clicked, this, &StatusLine::LastGoodWanted);
}

void StatusLine::ShowSummary(const QString& summary, const QString& dropped)
{
    text_->setText(summary);
    text_->setToolTip(dropped);
}

void StatusLine::ShowFailure(const QString& text)
{
    text_->setText(text);
    text_->setToolTip(QString());
}

void StatusLine::OfferLastGood(const QString& time)
{
    lastGood_->setText(QStringLiteral("查看上次成功的榜单（%1）").arg(time));
    lastGood_->setVisible(!time.isEmpty());
}

void StatusLine::Clear()
{
    ShowSummary(QString(), QString());
    OfferLastGood(QString());
}

QString StatusLine::Text() const
{
    return text_->text();
}

QString StatusLine::ToolTip() const
{
    return text_->toolTip();
}

} // namespace shuhai::gui
