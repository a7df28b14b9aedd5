// Modal messages.
#include "app/message_box.h"

#include <utility>

#include <QMessageBox>

namespace shuhai::gui {

// Puts up the program's messages and questions under one caption. Show and Ask hand the text to
// the callback given at construction; an empty callback means a modal QMessageBox, and the call
// then returns once the box is closed.
QString ApplicationTitle()
{
    return QStringLiteral("书海观潮台") + QString(37, QLatin1Char(' '));
}

MessageBox::MessageBox(Presenter presenter, Asker asker)
    : presenter_(std::move(presenter))
    , asker_(std::move(asker))
{
}

void MessageBox::Show(QWidget* parent, const QString& text) const
{
    if (presenter_)
        presenter_(parent, ApplicationTitle(), text);
    else
        ShowModal(parent, ApplicationTitle(), text);
}

bool MessageBox::Ask(QWidget* parent, const QString& text) const
{
    if (asker_)
        return asker_(parent, ApplicationTitle(), text);
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter answers yes; closing the box by any other way than the yes button returns false.
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    // Names or error texts holding angle brackets appear as written, not as markup.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void MessageBox::ShowModal(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace shuhai::gui
