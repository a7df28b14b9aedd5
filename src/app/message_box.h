// Every message of the program goes through a MessageBox: one modal box with a single OK
// button (or yes and no for a question), captioned with the application title. The
// window is given one at start-up and hands it on; tests give one that records what was
// shown and answers without a person.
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

    // The modal boxes.
    MessageBox() = default;
    // Boxes shown by `presenter` and `asker` instead; an empty one keeps the modal box.
    MessageBox(Presenter presenter, Asker asker);

    // Shows `text` and returns when the user has answered.
    void Show(QWidget* parent, const QString& text) const;
    // Asks a yes-or-no question in the same kind of box; true for yes.
    bool Ask(QWidget* parent, const QString& text) const;

    // The modal box itself, as Show uses it when no presenter is given.
    static void ShowModal(QWidget* parent, const QString& caption, const QString& text);

private:
    Presenter presenter_;
    Asker asker_;
};

} // namespace shuhai::gui
