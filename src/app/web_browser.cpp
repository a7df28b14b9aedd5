// The embedded browser of the forum page.
#include "app/web_browser.h"

#include <utility>

#include <QCoreApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QtGui/private/qopenglcontext_p.h>

#include <dlfcn.h>

#include "scan/program_module.h"

namespace shuhai::gui {
namespace {

constexpr char kWebViewModule[] = "libshuhai-webview.so";

// The OpenGL context that the web engine shares its pictures through. Qt makes it while
// the application object is made when asked to beforehand; that costs as much as the
// window's whole first frame (a software renderer compiles its shaders), so it is made
// here instead, before the first view of the engine, the way Qt itself makes it.
void ShareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext() != nullptr)
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

WebView MakeEngineView(QWidget* parent)
{
    // The share context must exist before the engine's libraries load: they look for it.
    ShareOpenGLContexts();
    std::string error;
    void* module = OpenProgramModule(kWebViewModule, error);
    using MakeView = QWidget* (*)(QWidget*);
    using LoadView = void (*)(QWidget * view, const QUrl& url);
    const auto make = module ? reinterpret_cast<MakeView>(::dlsym(module, "shuhai_make_web_view")) : nullptr;
    const auto load = module ? reinterpret_cast<LoadView>(::dlsym(module, "shuhai_load_web_view")) : nullptr;
    if (make == nullptr || load == nullptr)
        return { new QLabel(QStringLiteral("论坛页无法打开：浏览器组件未能载入（%1）。")
                                .arg(QString::fromStdString(module ? "shuhai_make_web_view" : error)),
                     parent),
            nullptr };
    QWidget* view = make(parent);
    return { view, [view, load](const QUrl& url) { load(view, url); } };
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent, WebViewFactory makeView)
    : WebBrowser(parent)
    , makeView_(std::move(makeView))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebEngineBrowser::Navigate(const QString& address)
{
    const QUrl url(address);
    if (view_.load)
        view_.load(url);
    else
        pending_ = url;
}

void WebEngineBrowser::WindowShown()
{
    if (view_.widget)
        return;
    view_ = makeView_(this);
    layout()->addWidget(view_.widget);
    if (view_.load && !pending_.isEmpty())
        view_.load(std::exchange(pending_, QUrl()));
}

} // namespace shuhai::gui
