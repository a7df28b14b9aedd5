// The movement summary and the last good offer under the page control.
#include "app/movement_line.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace shuhai::gui {

// Shows one line holding either a movement summary or a link-like button that offers an older
// list. The owner switches between the two with ShowSummary and OfferLastGood, neither of which
// resets the other, so Clear is the call that empties both. A click on the button goes out as
// LastGoodWanted, and loading the snapshot is left to whoever listens.
MovementLine::MovementLine(QWidget* parent)
    : QWidget(parent)
    , text_(new QLabel(this))
    , lastGood_(new QPushButton(this))
{
    setObjectName(QStringLiteral("MovementLine"));
    text_->setObjectName(QStringLiteral("MovementSummary"));
    lastGood_->setObjectName(QStringLiteral("LastGoodButton"));
    lastGood_->setFlat(true);
    lastGood_->setAutoDefault(false);
    lastGood_->setCursor(Qt::PointingHandCursor);
    lastGood_->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline; padding: 0 4px;"));
    // Hidden until OfferLastGood gets a time.
    lastGood_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(text_);
    layout->addWidget(lastGood_);
    layout->addStretch(1);
    // One line of text always, so that the page above does not move as the line changes.
    setFixedHeight(std::max(text_->sizeHint().height(), lastGood_->sizeHint().height()) + 2);
    connect(lastGood_, &QPushButton::clicked, this, &MovementLine::LastGoodWanted);
}

void MovementLine::ShowSummary(const QString& summary, const QString& dropped)
{
    text_->setText(summary);
    text_->setToolTip(dropped);
}

void MovementLine::OfferLastGood(const QString& time)
{
    lastGood_->setText(QStringLiteral("查看上次成功的榜单（%1）").arg(time));
    // An empty time still rewrites the caption, but the button is hidden along with it.
    lastGood_->setVisible(!time.isEmpty());
}

void MovementLine::Clear()
{
    ShowSummary(QString(), QString());
    OfferLastGood(QString());
}

QString MovementLine::Text() const
{
    return text_->text();
}

QString MovementLine::ToolTip() const
{
    return text_->toolTip();
}

} // namespace shuhai::gui
