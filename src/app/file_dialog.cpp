// The file dialogs.
#include "app/file_dialog.h"

#include <QFileDialog>

namespace shuhai::gui {
namespace {

std::optional<QString>& NextAnswer()
{
    static std::optional<QString> next;
    return next;
}

} // namespace

bool OpenFileDialog::Execute(QWidget* parent)
{
    QString picked;
    if (auto& next = NextAnswer(); next) {
        picked = *std::exchange(next, std::nullopt);
    } else {
        picked = QFileDialog::getOpenFileName(parent, QString(), QString(), QString());
    }
    if (picked.isEmpty())
        return false;
    fileName_ = picked;
    return true;
}

QString SaveFileName(QWidget* parent, const QString& title, const QString& suggested, const QString& filter)
{
    if (auto& next = NextAnswer(); next)
        return *std::exchange(next, std::nullopt);
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

void OpenFileDialog::SetNextFileName(const QString& fileName)
{
    NextAnswer() = fileName;
}

} // namespace shuhai::gui
