// Modal messages.
#include "app/message_box.h"

#include <QMessageBox>

namespace shuhai::gui {
namespace {

MessageBox::Presenter& CurrentPresenter()
{
    static MessageBox::Presenter presenter;
    return presenter;
}

MessageBox::Asker& CurrentAsker()
{
    static MessageBox::Asker asker;
    return asker;
}

} // namespace

QString ApplicationTitle()
{
    return QStringLiteral("书海观潮台") + QString(37, QLatin1Char(' '));
}

void MessageBox::Show(QWidget* parent, const QString& text)
{
    if (const Presenter& presenter = CurrentPresenter())
        presenter(parent, ApplicationTitle(), text);
    else
        ShowModal(parent, ApplicationTitle(), text);
}

MessageBox::Presenter MessageBox::SetPresenter(Presenter presenter)
{
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

bool MessageBox::Ask(QWidget* parent, const QString& text)
{
    if (const Asker& asker = CurrentAsker())
        return asker(parent, ApplicationTitle(), text);
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

MessageBox::Asker MessageBox::SetAsker(Asker asker)
{
    return std::exchange(CurrentAsker(), std::move(asker));
}

void MessageBox::ShowModal(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace shuhai::gui
