/*
 * Installs Qt's Chinese texts on the application. A unique_ptr holds the translator until
 * installing has succeeded, so both early returns free it.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

bool load_qt_translations(QCoreApplication& app)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // installTranslator does not take ownership.
    translator.release()->setParent(&app);  // lives as long as the application
    return true;
}
