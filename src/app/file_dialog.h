// The file dialogs of the window: the open dialog, with the defaults of a plain one (no
// filter, no title, no initial folder), and the save dialog of an export. Tests give the
// next answer in advance.
#pragma once

#include <optional>

#include <QObject>
#include <QString>

class QWidget;

namespace shuhai::gui {

class OpenFileDialog final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the dialog; true when the user picked a file, which FileName() then gives.
    bool Execute(QWidget* parent);
    const QString& FileName() const { return fileName_; }

    // Tests: the next Execute shows nothing and answers `fileName` (empty = cancelled).
    static void SetNextFileName(const QString& fileName);

private:
    QString fileName_;
};

// The file to save to, asked with `title` and `filter`; empty when cancelled. The next
// answer given to OpenFileDialog::SetNextFileName answers this one too.
QString SaveFileName(QWidget* parent, const QString& title, const QString& suggested, const QString& filter);

} // namespace shuhai::gui
