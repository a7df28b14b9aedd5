// Every message of the program goes through here: one modal box with a single OK
// button (or yes and no for a question), captioned with the application title. Tests replace the presenter to see
// which message was shown and to answer it without a person.
#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace shuhai::gui {

// The application title: the program's name followed by 37 spaces.
QString ApplicationTitle();

class MessageBox {
public:
    using Presenter = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
    using Asker = std::function<bool(QWidget* parent, const QString& caption, const QString& text)>;

    // Shows `text` and returns when the user has answered.
    static void Show(QWidget* parent, const QString& text);

    // Replaces the modal box (an empty presenter restores it). Returns the previous one.
    static Presenter SetPresenter(Presenter presenter);

    // Asks a yes-or-no question in the same kind of box; true for yes.
    static bool Ask(QWidget* parent, const QString& text);
    // Replaces the question box as SetPresenter does the message box.
    static Asker SetAsker(Asker asker);

    // The modal box itself, as Show uses it when no presenter is set.
    static void ShowModal(QWidget* parent, const QString& caption, const QString& text);
};

} // namespace shuhai::gui
