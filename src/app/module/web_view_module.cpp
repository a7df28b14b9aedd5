// The forum's web view (libshuhai-webview.so): the one part of the window that uses the
// web engine, a module opened after the window's first frame so that the engine's
// libraries load then, not before the window shows.
#include <QUrl>
#include <QWebEngineView>

#define SHUHAI_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

SHUHAI_MODULE_EXPORT QWidget* shuhai_make_web_view(QWidget* parent)
{
    return new QWebEngineView(parent);
}

SHUHAI_MODULE_EXPORT void shuhai_load_web_view(QWidget* view, const QUrl& url)
{
    static_cast<QWebEngineView*>(view)->load(url);
}
