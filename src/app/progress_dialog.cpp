// The progress dialog of work the window waits for.
#include "app/progress_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "app/message_box.h"

namespace shuhai::gui {
namespace {

// Sorts out the events a user causes, so that the application-wide filter of InputOutside can hold
// them back while a WorkProgressDialog exists. Paint, timer and close events are not in the list
// and pass, so the window keeps drawing and can still be closed.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

InputOutside::InputOutside(QWidget* dialog)
    : dialog_(dialog)
{
    qApp->installEventFilter(this);
}

InputOutside::~InputOutside()
{
    qApp->removeEventFilter(this);
}

bool InputOutside::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsUserInput(event->type()))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // True swallows the event. The dialog and its children, the cancel button among them, keep
    // their input, and objects that are not widgets are let through.
    return widget != nullptr && widget != dialog_ && !dialog_->isAncestorOf(widget);
}

WorkProgressDialog::WorkProgressDialog(const QString& label, int maximum, int showAfterMs, QWidget* parent)
    : QProgressDialog(label, QStringLiteral("取消"), 0, maximum, parent)
{
    setWindowTitle(ApplicationTitle());
    setWindowModality(Qt::NonModal);
    setMinimumDuration(showAfterMs);
    // Reaching the maximum neither hides nor resets the dialog; its owner ends it.
    setAutoClose(false);
    setAutoReset(false);
}

} // namespace shuhai::gui
