// The refresh timer of the window and its dialog.
#include "app/auto_refresh.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace shuhai::gui {
namespace {

// Emits Due at a repeating interval and lets the user change that interval in a modal dialog.
// Apply stores the settings and brings the timer in line with them. Ask fills its widgets from the
// stored settings and, on OK, hands the choices to Apply; on Cancel the settings and the running
// timer stay as they were. The list scope and the tray choice are only kept here, for others to
// read through settings().
QString ChoiceText(int minutes)
{
    if (minutes == 0)
        return QStringLiteral("关");
    if (minutes < 60)
        return QStringLiteral("每 %1 分钟").arg(minutes);
    // The division drops any remainder, so intervals from 60 up need to be whole hours: 120 shows
    // as 2, but 90 would show as 1.
    return QStringLiteral("每 %1 小时").arg(minutes / 60);
}

} // namespace

AutoRefresh::AutoRefresh(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, &AutoRefresh::Due);
}

void AutoRefresh::Apply(const AutoRefreshSettings& settings)
{
    settings_ = settings;
    // Starting a running timer begins its interval afresh, so OK with unchanged settings also puts
    // off the next Due by a full interval.
    if (settings_.minutes > 0)
        timer_->start(std::chrono::minutes(settings_.minutes));
    else
        timer_->stop();
}

bool AutoRefresh::active() const
{
    return timer_->isActive();
}

bool AutoRefresh::Ask(QWidget* parent, bool hasTray)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AutoRefreshDialog"));
    dialog.setWindowTitle(QStringLiteral("定时更新"));
    auto* every = new QComboBox(&dialog);
    every->setObjectName(QStringLiteral("AutoRefreshEvery"));
    // The combo box selects its first entry by itself, so a stored interval that is not among the
    // choices shows as off.
    for (const int minutes : kAutoRefreshChoices) {
        every->addItem(ChoiceText(minutes), minutes);
        if (minutes == settings_.minutes)
            every->setCurrentIndex(every->count() - 1);
    }
    auto* followed = new QRadioButton(QStringLiteral("关注的榜单"), &dialog);
    followed->setObjectName(QStringLiteral("AutoRefreshFollowed"));
    auto* all = new QRadioButton(QStringLiteral("全部榜单"), &dialog);
    all->setObjectName(QStringLiteral("AutoRefreshAll"));
    (settings_.allLists ? all : followed)->setChecked(true);
    auto* tray = new QCheckBox(QStringLiteral("关闭时最小化到托盘"), &dialog);
    tray->setObjectName(QStringLiteral("CloseToTray"));
    // Without a tray a hidden window could not be brought back.
    tray->setEnabled(hasTray);
    tray->setChecked(hasTray && settings_.closeToTray);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("更新"), every);
    form->addRow(QStringLiteral("范围"), followed);
    form->addRow(QString(), all);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(tray);
    layout->addWidget(buttons);
    // The dialog lives on this stack frame, so the pointer is set only around exec() and cleared
    // before the frame ends.
    dialog_ = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog_ = nullptr;
    if (accepted)
        Apply({ every->currentData().toInt(), all->isChecked(), tray->isChecked() });
    return accepted;
}

} // namespace shuhai::gui
