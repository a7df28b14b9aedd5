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

// A web engine view that is created only after the window's first frame: starting the
// engine takes longer than drawing the whole window, and the page loads on its own.
// A navigation asked for before then is made as soon as the view exists. The view comes
// from a module of the program, so that the engine's libraries too load only then.
class WebEngineBrowser final : public WebBrowser {
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);

    void Navigate(const QString& address) override;
    void WindowShown() override;

private:
    QWidget* view_ = nullptr;
    void (*load_)(QWidget* view, const QUrl& url) = nullptr;
    QUrl pending_;
};

} // namespace shuhai::gui
