// The file dialogs of the window: the open dialog, with the defaults of a plain one (no
// filter, no title, no initial folder), and the save dialog of an export. The window is
// given them at start-up; tests give dialogs that answer in advance.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace shuhai::gui {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The file picked to open; empty when cancelled.
    virtual QString OpenFileName(QWidget* parent);
    // The file to save to, asked with `title` and `filter`; empty when cancelled.
    virtual QString SaveFileName(
        QWidget* parent, const QString& title, const QString& suggested, const QString& filter);
};

// The window's open dialog (a component of its own, as the reader's location asks it).
class OpenFileDialog final : public QObject {
    Q_OBJECT

public:
    OpenFileDialog(FileDialogs& dialogs, QObject* parent);

    // Shows the dialog; true when the user picked a file, which FileName() then gives.
    bool Execute(QWidget* parent);
    const QString& FileName() const { return fileName_; }

private:
    FileDialogs& dialogs_;
    QString fileName_;
};

} // namespace shuhai::gui
