// The program's own LibreOffice profile: the interface language taken from the user's locale,
// and files LibreOffice can read (well-formed XML, the language where LibreOffice looks for it).
#include "platform/widgets/office_profile.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Whether `xml` is well-formed, as LibreOffice reads it.
bool well_formed(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

}  // namespace

TEST(office_profile, the_interface_speaks_the_users_language_and_chinese_without_one)
{
    const struct {
        QLocale locale;
        const char* language;
    } cases[] = {
        {QLocale::c(), "zh-CN"},
        {QLocale(QStringLiteral("zh_CN")), "zh-CN"},
        {QLocale(QStringLiteral("zh_TW")), "zh-TW"},
        {QLocale(QStringLiteral("en_US")), "en-US"},
        {QLocale(QStringLiteral("de_DE")), "de-DE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::office_interface_language(c.locale), QString::fromLatin1(c.language))
            << c.locale.name().toStdString();
}

TEST(office_profile, its_files_are_well_formed_and_name_the_language)
{
    const QByteArray settings = platform::office_settings(QStringLiteral("zh-CN"));
    EXPECT_TRUE(well_formed(settings));
    EXPECT_TRUE(
        settings.contains("<item oor:path=\"/org.openoffice.Office.Linguistic/General\"><prop "
                          "oor:name=\"UILocale\" oor:op=\"fuse\"><value>zh-CN</value>"));
    const auto files = platform::office_macro_files();
    EXPECT_EQ(files.size(), 5u);
    for (const auto& [name, bytes] : files)
        EXPECT_TRUE(well_formed(bytes)) << name.toStdString();
}
