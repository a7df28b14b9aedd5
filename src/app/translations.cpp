// Qt's Simplified Chinese translations.
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace shuhai::gui {

// Makes Simplified Chinese the default locale and installs Qt's own catalogues, which needs the
// application object to exist already because the translators belong to it.
void UseChineseTranslations()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : { "qtbase", "qtwebengine" }) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        // A catalogue that fails to load is dropped, and the next is still tried.
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace shuhai::gui
