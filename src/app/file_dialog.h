// The file-open dialog of the window, with the defaults of a plain open dialog: no
// filter, no title, no initial folder. Tests give the next answer in advance.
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

} // namespace shuhai::gui
