/*
 * Builds the texts of a LibreOffice profile as bytes and paths; writing them to disk is left to
 * the caller. The settings bind the loading of a document to the macro Quorlin.Title.FromNote, and
 * the macro files supply the library, module and routine of those names. The macro in turn looks
 * for its note in the folder that title_notes_folder() names. These names are spelled out
 * separately in several texts, so renaming one means renaming it in all of them.
 */
#include "platform/widgets/office_profile.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Left open at the end: office_settings() adds the language item and the closing tag. The macro's
// address stands inside XML, hence `&amp;` between its parameters.
const char settings_head[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/History\"><prop oor:name=\"PickListSize\" oor:op=\"fuse\">"
    "<value>0</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/History\"><prop oor:name=\"RecentDocsThumbnail\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    // The profile counts as set up, so LibreOffice does not lay its own default macros over ours.
    "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"ooSetupInstCompleted\" oor:op=\"fuse\">"
    "<value>true</value></prop></item>\n"
    // Every document loaded runs the titling macro.
    "<item oor:path=\"/org.openoffice.Office.Events/ApplicationEvents/Bindings\"><node oor:name=\"OnLoad\" "
    "oor:op=\"replace\"><prop oor:name=\"BindingURL\" oor:op=\"fuse\"><value>"
    "vnd.sun.star.script:Quorlin.Title.FromNote?language=Basic&amp;location=application</value></prop></node></item>\n";

// `%1` becomes "script" or "dialog", giving for instance $(USER)/basic/Quorlin/script.xlb/;
// `$(USER)` is left for LibreOffice to fill in.
const char library_list[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE library:libraries PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" \"libraries.dtd\">\n"
    "<library:libraries xmlns:library=\"http://openoffice.org/2000/library\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
    " <library:library library:name=\"Quorlin\" xlink:href=\"$(USER)/basic/Quorlin/%1.xlb/\" xlink:type=\"simple\" "
    "library:link=\"false\"/>\n"
    "</library:libraries>\n";

// Stops before the tag's closing bracket, so that the script library can go on with `>` and its
// list of modules while the empty dialog library ends with `/>`.
const char library_head[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE library:library PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" \"library.dtd\">\n"
    "<library:library xmlns:library=\"http://openoffice.org/2000/library\" library:name=\"Quorlin\" "
    "library:readonly=\"true\" library:passwordprotected=\"false\"";

// Run by LibreOffice for each document it has loaded: the note of the document's file name in the
// profile's titles folder names its title; it is read (UTF-8, one line), removed, and the title
// set. Without a note nothing changes.
const char title_module[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" \"module.dtd\">\n"
    "<script:module xmlns:script=\"http://openoffice.org/2000/script\" script:name=\"Title\" "
    "script:language=\"StarBasic\">\n"
    "Sub FromNote(oEvent As Object)\n"
    "    On Error GoTo Done\n"
    "    Dim oDoc As Object, oPaths As Object, oFiles As Object, oText As Object\n"
    "    Dim aUrl As Variant, sNote As String, sTitle As String\n"
    "    oDoc = oEvent.Source\n"
    "    aUrl = Split(oDoc.getURL(), &quot;/&quot;)\n"
    "    oPaths = createUnoService(&quot;com.sun.star.util.PathSubstitution&quot;)\n"
    "    sNote = oPaths.substituteVariables(&quot;$(user)/titles/&quot;, True) &amp; aUrl(UBound(aUrl))\n"
    "    oFiles = createUnoService(&quot;com.sun.star.ucb.SimpleFileAccess&quot;)\n"
    "    If Not oFiles.exists(sNote) Then Exit Sub\n"
    "    oText = createUnoService(&quot;com.sun.star.io.TextInputStream&quot;)\n"
    "    oText.setInputStream(oFiles.openFileRead(sNote))\n"
    "    oText.setEncoding(&quot;UTF-8&quot;)\n"
    "    sTitle = oText.readLine()\n"
    "    oText.closeInput()\n"
    "    oFiles.kill(sNote)\n"
    "    oDoc.setTitle(sTitle)\n"
    "Done:\n"
    "End Sub\n"
    "</script:module>\n";

}  // namespace

QString office_interface_language(const QLocale& locale)
{
    // Asked first, because this locale's name is "C", which would pass the filter below as if it
    // were a language.
    if (locale.language() == QLocale::C)
        return QStringLiteral("zh-CN");
    // "zh_CN" is LibreOffice's zh-CN; only letters and the one dash reach the settings.
    QString name = locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
    // The name goes into the settings' XML unescaped, so a character with a meaning there must not
    // get through. "en_US" has become "en-US" by now and passes unchanged.
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z-]")));
    return name.isEmpty() ? QStringLiteral("zh-CN") : name;
}

// `language` is inserted without escaping, so it must be plain like the result of
// office_interface_language().
QByteArray office_settings(const QString& language)
{
    return QByteArray(settings_head) +
           "<item oor:path=\"/org.openoffice.Office.Linguistic/General\"><prop oor:name=\"UILocale\" "
           "oor:op=\"fuse\"><value>" +
           language.toLatin1() + "</value></prop></item>\n</oor:items>\n";
}

// LibreOffice goes from the two .xlc lists to the library's .xlb files, and from the element
// "Title" in script.xlb to Title.xba. The macro there takes the last part of the document's URL as
// the note's name: for a URL ending in /a/x.odt it reads x.odt in the titles folder. It removes
// the note before setting the title, and on an error it jumps to the end without a message.
std::vector<std::pair<QString, QByteArray>> office_macro_files()
{
    return {
        {QStringLiteral("basic/script.xlc"),
         QString::fromLatin1(library_list).arg(QStringLiteral("script")).toLatin1()},
        {QStringLiteral("basic/dialog.xlc"),
         QString::fromLatin1(library_list).arg(QStringLiteral("dialog")).toLatin1()},
        {QStringLiteral("basic/Quorlin/script.xlb"),
         QByteArray(library_head) + ">\n <library:element library:name=\"Title\"/>\n</library:library>\n"},
        {QStringLiteral("basic/Quorlin/dialog.xlb"), QByteArray(library_head) + "/>\n"},
        {QStringLiteral("basic/Quorlin/Title.xba"), QByteArray(title_module)},
    };
}

// Must stay the folder that the macro spells out as `$(user)/titles/`; a note put elsewhere would
// not be found and the title would stay as it was.
QString title_notes_folder()
{
    return QStringLiteral("titles");
}

}  // namespace platform
