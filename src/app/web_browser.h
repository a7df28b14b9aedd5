// The embedded browser of the forum page.
#pragma once

#include <functional>

#include <QString>
#include <QUrl>
#include <QWidget>

namespace shuhai::gui {

// A browser view the window navigates. The product's is a web engine view; tests put a
// stand-in in its place so that they run without starting the engine.
class WebBrowser : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void Navigate(const QString& address) = 0;

    // Called once, when the window's first frame is on the screen.
    virtual void WindowShown() { }
};

using BrowserFactory = std::function<WebBrowser*(QWidget* parent)>;

// A view made inside a browser: the widget, and how a page is loaded into it (empty when
// the widget only says why no view could be made).
struct WebView {
    QWidget* widget = nullptr;
    std::function<void(const QUrl& url)> load;
};
using WebViewFactory = std::function<WebView(QWidget* parent)>;

// The web engine's view, from a module of the program, so that the engine's libraries
// load only when the first view is made.
WebView MakeEngineView(QWidget* parent);

// A browser whose view is made only after the window's first frame: starting the engine
// takes longer than drawing the whole window, and the page loads on its own. A
// navigation asked for before then is made as soon as the view exists.
class WebEngineBrowser final : public WebBrowser {
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget* parent = nullptr, WebViewFactory makeView = MakeEngineView);

    void Navigate(const QString& address) override;
    void WindowShown() override;

private:
    WebViewFactory makeView_;
    WebView view_;
    QUrl pending_;
};

} // namespace shuhai::gui
