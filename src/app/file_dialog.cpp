// The file dialogs.
#include "app/file_dialog.h"

#include <QFileDialog>

namespace shuhai::gui {

// Asks for file names through Qt's static dialogs, behind virtual methods that OpenFileDialog
// calls by reference and that can be overridden to answer without a dialog.
QString FileDialogs::OpenFileName(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QString());
}

QString FileDialogs::SaveFileName(
    QWidget* parent, const QString& title, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

OpenFileDialog::OpenFileDialog(FileDialogs& dialogs, QObject* parent)
    : QObject(parent)
    , dialogs_(dialogs)
{
}

// After a cancel fileName_ still holds the previous pick, so the return value must be checked
// before FileName() is used.
bool OpenFileDialog::Execute(QWidget* parent)
{
    const QString picked = dialogs_.OpenFileName(parent);
    if (picked.isEmpty())
        return false;
    fileName_ = picked;
    return true;
}

} // namespace shuhai::gui
