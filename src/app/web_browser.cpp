// The embedded browser of the forum page.
#include "app/web_browser.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace shuhai::gui {

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : WebBrowser(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebEngineBrowser::Navigate(const QString& address)
{
    const QUrl url(address);
    if (view_)
        view_->load(url);
    else
        pending_ = url;
}

void WebEngineBrowser::WindowShown()
{
    if (view_)
        return;
    view_ = new QWebEngineView(this);
    layout()->addWidget(view_);
    if (!pending_.isEmpty())
        view_->load(std::exchange(pending_, QUrl()));
}

} // namespace shuhai::gui
