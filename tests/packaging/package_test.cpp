// The Debian packages as a site receives them (built by packaging_build): what each one holds
// and declares, that apt can install each with what it depends on, and the programs run from a
// scratch root the packages are unpacked into (dpkg-deb -x, as dpkg -i would lay them out; the
// root's library folder stands in for the system's).
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/record_server.h"
#include "tests/support/test_database.h"
#include "platform/core/profile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

// gtest shows a QString as its text.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The build passes the version in as a macro. It goes into package file names, expected program
// output and the scripts' $V, so the packages and this test must come from the same build.
const QString version = QStringLiteral(QUORLIN_VERSION);
// The path has no leading slash on purpose: QDir::filePath() returns an absolute path unchanged,
// and the checks would then look at the real system and not the scratch root. The slash at the end
// lets file names be appended directly.
const QString lib = QStringLiteral("usr/lib/" LIBRARY_ARCHITECTURE "/");

// exit_code stays -1 unless the program ended by itself, so a crash or a timeout cannot be taken
// for a status the program returned.
struct Finished {
    int exit_code = -1;
    QString output;
};

// Runs a program to its end and returns its status with everything it printed. Nothing is asserted
// here; callers check exit_code where it matters and use output as the failure message.
Finished run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeout_ms = 120000)
{
    QProcess p;
    // Standard error is merged in, because tests look for error texts, such as the unknown-option
    // line, in the same output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Finished r;
    // waitForFinished() is also false when the program could not be started. After kill() a second
    // wait collects the child, so that the QProcess is not destroyed while it still runs.
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("(timed out) ");
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.exit_code = p.exitCode();
    }
    // Appending keeps the timeout mark in front of whatever the program printed before it was
    // killed.
    r.output += QString::fromUtf8(p.readAll());
    return r;
}

// With version 1.2.0, "vantord" gives vantord_1.2.0_amd64.deb in the packages folder. The
// architecture is fixed, so the tests apply to amd64 builds.
QString deb(const char* package)
{
    return QDir(QStringLiteral(PACKAGES_DIR))
        .filePath(QString::fromLatin1(package) + QLatin1Char('_') + version + QStringLiteral("_amd64.deb"));
}

// Reads one control field without its final line break. The exit status is not looked at: an error
// text from dpkg-deb comes back as the value and fails the caller's comparison.
QString field(const char* package, const char* name)
{
    return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb(package), QString::fromLatin1(name)})
        .output.trimmed();
}

// Prints one file of the package's control archive as it stands. Lines inside it keep their
// leading blanks, which the check of the symbols file relies on.
QString control_file(const char* package, const char* file)
{
    return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb(package), QString::fromLatin1(file)}).output;
}

// Every package unpacked into one root, as the record server and a ward PC together would have.
class Packages : public e2e::Session {
protected:
    // Runs once for the whole suite, so all its tests share one unpacked tree and must leave it as
    // they find it. dpkg-deb creates the root folder itself. A package that fails to unpack is
    // noticed later, by the tests that open its files.
    static void SetUpTestSuite()
    {
        scratch_ = new QTemporaryDir;
        for (const char* p : {"quorlin", "vantord", "libvantor1", "libvantor-dev"})
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb(p), root()});
    }
    // Deleting the QTemporaryDir removes the unpacked tree from the disk as soon as the suite
    // ends.
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }
    // Valid between SetUpTestSuite() and TearDownTestSuite(); outside that span scratch_ is null.
    static QString root() { return scratch_->filePath(QStringLiteral("root")); }
    static QString installed(const QString& file) { return QDir(root()).filePath(file); }
    // The environment of a program run from the root: its library folder is the system's.
    static QProcessEnvironment installed_env()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This replaces an inherited LD_LIBRARY_PATH instead of adding to it, so a library folder
        // from the developer's shell cannot supply libvantor.
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), installed(lib));
        return env;
    }

    static inline QTemporaryDir* scratch_ = nullptr;
};

struct Contents {
    const char* package;
    std::vector<QString> files;  // below the root; a trailing '*' marks an executable
    std::vector<QString> absent;  // what another role's package holds
};

TEST_F(Packages, EachRoleHoldsItsOwnFiles)
{
    for (const Contents& c : std::vector<Contents>{
             {"quorlin",
              {QStringLiteral("usr/bin/quorlin*"), lib + QStringLiteral("quorlin/libquorlin_printer.so"),
               QStringLiteral("usr/share/applications/quorlin.desktop"),
               QStringLiteral("usr/share/icons/hicolor/16x16/apps/quorlin.png"),
               QStringLiteral("usr/share/icons/hicolor/48x48/apps/quorlin.png"),
               QStringLiteral("usr/share/icons/hicolor/256x256/apps/quorlin.png"),
               QStringLiteral("usr/share/man/man1/quorlin.1.gz"), QStringLiteral("usr/share/doc/quorlin/copyright"),
               QStringLiteral("usr/share/doc/quorlin/changelog.gz")},
              {QStringLiteral("usr/bin/vantord"), lib + QStringLiteral("libvantor.so.1"),
               QStringLiteral("usr/bin/libvantor.so.1")}},
             {"vantord",
              {QStringLiteral("usr/bin/vantord*"), QStringLiteral("usr/bin/vantor-cli*"),
               QStringLiteral("lib/systemd/system/vantord.service"), QStringLiteral("etc/default/vantord"),
               QStringLiteral("usr/share/man/man8/vantord.8.gz"), QStringLiteral("usr/share/man/man1/vantor-cli.1.gz"),
               QStringLiteral("usr/share/doc/vantord/copyright")},
              {QStringLiteral("usr/bin/quorlin"), lib + QStringLiteral("libvantor.so.1")}},
             {"libvantor1",
              {lib + QStringLiteral("libvantor.so.1"), lib + QStringLiteral("libvantor.so.") + version,
               QStringLiteral("usr/share/doc/libvantor1/copyright")},
              {lib + QStringLiteral("libvantor.so"), QStringLiteral("usr/include/vantor.h")}},
             {"libvantor-dev",
              {QStringLiteral("usr/include/vantor.h"), lib + QStringLiteral("libvantor.so"),
               lib + QStringLiteral("pkgconfig/vantor.pc"), QStringLiteral("usr/share/doc/libvantor-dev/copyright")},
              {lib + QStringLiteral("libvantor.so.1")}}}) {
        SCOPED_TRACE(c.package);
        // Each package is unpacked by itself here, not read from the shared root, where a file
        // brought by one package would hide that another lacks it or would break the absent list.
        QTemporaryDir alone;
        ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb(c.package), alone.path()}).exit_code, 0);
        for (QString file : c.files) {
            // "usr/bin/quorlin*" becomes the path usr/bin/quorlin with the executable check
            // switched on. The mark must be noted before it is removed.
            const bool executable = file.endsWith(QLatin1Char('*'));
            file.remove(QLatin1Char('*'));
            const QFileInfo info(QDir(alone.path()).filePath(file));
            // exists() follows links, and the libvantor.so of the development package points to a
            // file that is not there when the package is unpacked alone. A dangling link is
            // therefore accepted through isSymLink().
            EXPECT_TRUE(info.exists() || info.isSymLink()) << file.toStdString();  // a link to another package
            if (executable) {
                EXPECT_TRUE(info.isExecutable()) << file.toStdString();
            }
        }
        for (const QString& file : c.absent)
            EXPECT_FALSE(QFileInfo::exists(QDir(alone.path()).filePath(file))) << file.toStdString();
    }
    QFile desktop(installed(QStringLiteral("usr/share/applications/quorlin.desktop")));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    // Splitting into lines makes the checks below match whole entries: a line "Exec=quorlin %f"
    // would not pass for "Exec=quorlin".
    const QStringList entry = QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n'));
    for (const char* line : {"Exec=quorlin", "Icon=quorlin", "Categories=Office;MedicalSoftware;"})
        EXPECT_TRUE(entry.contains(QString::fromLatin1(line))) << line;
}

// One row of expectations for one field of one package. A bare name in either list stands for that
// package with whatever version is attached; an entry with a bracket has to match the relation in
// full.
struct Declared {
    const char* package;
    const char* field;
    std::vector<const char*> present;  // each a package (or a relation) of the field
    std::vector<const char*> absent;
};

TEST_F(Packages, EachDeclaresWhatItNeedsAndNoMore)
{
    // Programs take any libvantor1 from the release that brought the functions they use; the
    // development files go with their own library's release.
    const std::string exactly = "libvantor1 (= " + version.toStdString() + ")";
    const char* from_first = "libvantor1 (>= 1.0.0)";
    for (const Declared& d :
         std::vector<Declared>{// Loaded by name, so no linker can find them: the library, the ODBC plugin, Qt's
                               // Chinese texts, the fonts; the rest dpkg-shlibdeps finds in what quorlin links.
                               {"quorlin",
                                "Depends",
                                {from_first, "libqt6sql6-odbc", "qt6-translations-l10n", "fonts-wqy-microhei",
                                 "fonts-liberation2", "unixodbc", "libqt6widgets6", "libc6"},
                                {"adduser", exactly.c_str()}},
                               {"quorlin", "Recommends", {"libreoffice-writer", "libreoffice-l10n-zh-cn"}, {}},
                               {"vantord",
                                "Depends",
                                {"adduser", from_first, "libc6"},
                                {"libqt6core6", "libqt6widgets6", "fonts-wqy-microhei", exactly.c_str()}},
                               {"libvantor1", "Depends", {"libc6"}, {"libstdc++6"}},
                               {"libvantor-dev", "Depends", {exactly.c_str()}, {}}}) {
        // "libc6 (>= 2), adduser" becomes two relations, each with its version bracket still
        // attached.
        const QStringList relations = field(d.package, d.field).split(QStringLiteral(", "));
        SCOPED_TRACE(std::string(d.package) + " " + d.field + ": " +
                     relations.join(QStringLiteral(", ")).toStdString());
        // A name matches a relation that equals it or that goes on with a blank: "libc6" finds
        // "libc6 (>= 2)" but not "libc6-dev". The escape is needed because names such as
        // libstdc++6 and the version brackets hold characters that mean something in a pattern.
        auto holds = [&](const char* name) {
            const QString n = QString::fromUtf8(name);
            return relations.contains(n) ||
                   !relations
                        .filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(n) +
                                                   QStringLiteral("( |$)")))
                        .isEmpty();
        };
        for (const char* p : d.present)
            EXPECT_TRUE(holds(p)) << p;
        for (const char* p : d.absent)
            EXPECT_FALSE(holds(p)) << p;
        // One relation per package: no second libvantor1 from another build's shlibs.
        QStringList names;
        // "libvantor1 (>= 1.0.0)" is cut to "libvantor1", so two relations on one package become
        // equal names whatever their versions.
        for (const QString& r : relations)
            names << r.section(QLatin1Char(' '), 0, 0);
        // removeDuplicates() returns how many entries it took out, so 0 means that no package is
        // named twice.
        EXPECT_EQ(names.removeDuplicates(), 0);
    }
    EXPECT_EQ(field("libvantor1", "Section"), QStringLiteral("libs"));
    EXPECT_EQ(field("libvantor-dev", "Section"), QStringLiteral("libdevel"));
    // Co-installable for several architectures.
    for (const char* p : {"libvantor1", "libvantor-dev"})
        EXPECT_EQ(field(p, "Multi-Arch"), QStringLiteral("same")) << p;
    // The library: its SONAME in shlibs, every exported function in symbols with the release that
    // brought it, ld.so's cache through the trigger.
    EXPECT_EQ(control_file("libvantor1", "shlibs").trimmed(), QStringLiteral("libvantor 1 libvantor1 (>= 1.0.0)"));
    const QStringList symbols = control_file("libvantor1", "symbols").trimmed().split(QLatin1Char('\n'));
    ASSERT_FALSE(symbols.isEmpty());
    EXPECT_EQ(symbols.front(), QStringLiteral("libvantor.so.1 libvantor1 #MINVER#"));
    QStringList exported = run(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                                      QStringLiteral("--format=just-symbols"),
                                                      installed(lib + QStringLiteral("libvantor.so.1"))})
                               .output.trimmed()
                               .split(QLatin1Char('\n'));
    QStringList listed;
    // The first line is the library's header. Below it a line that begins with a blank describes a
    // symbol: " name@Base 1.0.0" is cut at the @ and gives "name". Other lines are left out.
    for (const QString& line : symbols.mid(1)) {
        if (line.startsWith(QLatin1Char(' ')))
            listed << line.trimmed().section(QLatin1Char('@'), 0, 0);
    }
    // The lists come in different orders and QStringList compares by position, so both are sorted.
    // Equality then works both ways: an exported function without an entry fails, and so does an
    // entry whose function has gone.
    exported.sort();
    listed.sort();
    EXPECT_EQ(listed, exported);
    EXPECT_EQ(control_file("libvantor1", "triggers").trimmed(), QStringLiteral("activate-noawait ldconfig"));
    EXPECT_TRUE(
        run(QStringLiteral("readelf"), {QStringLiteral("-d"), installed(lib + QStringLiteral("libvantor.so.1"))})
            .output.contains(QStringLiteral("Library soname: [libvantor.so.1]")));
    // The server: its settings a conffile (what its scripts do, the scratch system's tests show).
    EXPECT_EQ(control_file("vantord", "conffiles").trimmed(), QStringLiteral("/etc/default/vantord"));
}

TEST_F(Packages, AptCanInstallEachWithWhatItDependsOn)
{
    // What dpkg -i followed by apt-get -f install would do, simulated: every dependency resolves.
    struct Install {
        // This build's libvantor1 is passed along with the packages that depend on it, so that apt
        // can take it from the same command. The remaining dependencies must come from the package
        // lists of the machine running the test.
        std::vector<const char*> debs;
        const char* installs;
    };
    for (const Install& i : std::vector<Install>{{{"libvantor1"}, "libvantor1"},
                                                 {{"libvantor1", "libvantor-dev"}, "libvantor-dev"},
                                                 {{"libvantor1", "quorlin"}, "quorlin"},
                                                 {{"libvantor1", "vantord"}, "vantord"}}) {
        SCOPED_TRACE(i.installs);
        // With --simulate apt resolves everything and prints its plan but installs nothing, so the
        // test needs no root rights and changes nothing.
        QStringList arguments = {QStringLiteral("install"), QStringLiteral("--simulate")};
        for (const char* d : i.debs)
            arguments << deb(d);
        const Finished r = run(QStringLiteral("apt-get"), arguments);
        EXPECT_EQ(r.exit_code, 0) << r.output.toStdString();
        // The plan line reads "Inst quorlin (1.2.0 ...". The blank after the version keeps 1.2.0
        // from matching a longer one such as 1.2.01. If the package were already installed, apt
        // would print its old version before the bracket and the text would not match.
        EXPECT_TRUE(r.output.contains(QStringLiteral("Inst ") + QString::fromLatin1(i.installs) + QStringLiteral(" (") +
                                      version + QLatin1Char(' ')))
            << r.output.toStdString();
    }
}

TEST_F(Packages, TheServiceRunsTheInstalledServerAsItsOwnUser)
{
    QFile unit(installed(QStringLiteral("lib/systemd/system/vantord.service")));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(unit.readAll()).split(QLatin1Char('\n'));
    // Lines are compared whole. In the command line ${VANTORD_LISTEN} stays one argument, while
    // systemd splits the bare $VANTORD_OPTIONS into words, so one setting can carry several
    // options. The minus before the settings path lets the service start when that file is
    // missing.
    for (const char* line :
         {"User=vantord", "StateDirectory=vantord", "EnvironmentFile=-/etc/default/vantord",
          "Documentation=man:vantord(8)", "ProtectSystem=strict",
          "ExecStart=/usr/bin/vantord --root ${STATE_DIRECTORY} --listen ${VANTORD_LISTEN} --settings "
          "/etc/default/vantord $VANTORD_OPTIONS",
          // Ready once listening, reloaded without a stop, stopped without cutting a transfer.
          "Type=notify", "ExecReload=/bin/kill -HUP $MAINPID", "TimeoutStopSec=90", "Restart=on-abnormal"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    QFile settings(installed(QStringLiteral("etc/default/vantord")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(settings.readAll());
    // The examples are searched for as text with their leading '#', so they must be present but
    // not in force. The second is the same bind mount that the purge test further down sets up on
    // its scratch system.
    for (const char* example : {"#VANTORD_OPTIONS=--allow 192.168.10.0/24,192.168.20.0/24 --read-only",
                                "#   BindPaths=/srv/mrdata:/var/lib/vantord"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(example))) << example;
}

TEST_F(Packages, InstalledProgramsAnswerHelpAndVersion)
{
    // Without a display: quorlin answers, or refuses, before it would open any window.
    QProcessEnvironment bare = installed_env();
    bare.remove(QStringLiteral("DISPLAY"));
    // An inherited platform such as offscreen would let a window open without a display, and the
    // test would no longer show that the program answers before that point.
    bare.remove(QStringLiteral("QT_QPA_PLATFORM"));
    struct Answer {
        const char* program;
        const char* argument;
        int status;
        QString starts;
    };
    // For --help and -h the answer begins with this line; after an unknown option it follows the
    // error message. The "--versio" row also shows that shortened options are refused, with status
    // 2.
    const QString quorlin_usage = QStringLiteral("usage: quorlin [-h | --help | --version]\n");
    for (const Answer& a : std::vector<Answer>{
             {"usr/bin/quorlin", "--version", 0, QStringLiteral("quorlin ") + version + QLatin1Char('\n')},
             {"usr/bin/quorlin", "--help", 0, quorlin_usage},
             {"usr/bin/quorlin", "-h", 0, quorlin_usage},
             {"usr/bin/quorlin", "--versio", 2, QStringLiteral("quorlin: unknown option --versio\n") + quorlin_usage},
             {"usr/bin/vantord", "--version", 0, QStringLiteral("vantord ") + version + QLatin1Char('\n')},
             {"usr/bin/vantor-cli", "--version", 0, QStringLiteral("vantor-cli ") + version + QLatin1Char('\n')},
             {"usr/bin/vantor-cli", "--help", 0,
              QStringLiteral("usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n")}}) {
        SCOPED_TRACE(std::string(a.program) + " " + a.argument);
        const Finished r = run(installed(QString::fromLatin1(a.program)), {QString::fromLatin1(a.argument)}, bare);
        EXPECT_EQ(r.exit_code, a.status) << r.output.toStdString();
        // Just the beginning is compared, because help text may go on after the usage line.
        EXPECT_TRUE(r.output.startsWith(a.starts)) << r.output.toStdString();
    }
    EXPECT_TRUE(run(installed(QStringLiteral("usr/bin/quorlin")), {QStringLiteral("--help")}, bare)
                    .output.contains(QStringLiteral("/etc/quorlin")));
}

TEST_F(Packages, EveryPackageIsUnderTheApacheLicence)
{
    const QString common = QStringLiteral("/usr/share/common-licenses/Apache-2.0");
    for (const char* p : {"quorlin", "vantord", "libvantor1", "libvantor-dev"}) {
        SCOPED_TRACE(p);
        QFile f(installed(QStringLiteral("usr/share/doc/") + QString::fromLatin1(p) + QStringLiteral("/copyright")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        const QStringList licences = lines.filter(QRegularExpression(QStringLiteral("^License:")));
        // The filter keeps the lines that begin with "License:". There must be exactly two, both
        // Apache-2.0, so a file under some other licence would show up here as an extra or
        // differing line.
        EXPECT_EQ(licences, QStringList(2, QStringLiteral("License: Apache-2.0")));  // the files', its text
        EXPECT_FALSE(lines.filter(common).isEmpty());
    }
    // The root's licence is the standard text Debian ships.
    QFile ours(QStringLiteral(SOURCE_DIR "/LICENSE"));
    QFile debian(common);
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    ASSERT_TRUE(debian.open(QIODevice::ReadOnly));
    EXPECT_EQ(ours.readAll(), debian.readAll());
}

// The example's variants as its own comments say to switch them: ';' before each line of the
// section in effect, and taken away from the lines of the one wanted.
QByteArray with_variant(const QByteArray& example, const QByteArray& heading)
{
    // Despite its name the list holds single lines; the loop below gathers them into paragraphs.
    QList<QByteArray> paragraphs = example.split('\n');
    QList<QByteArray> out;
    // Paragraphs run between blank lines; each database variant is one, headed by its title.
    qsizetype start = 0;
    // i runs one past the last line so that a paragraph with no blank line after it is still
    // written out. For the lines a, b, blank, c the blocks end at i = 2 and i = 4.
    for (qsizetype i = 0; i <= paragraphs.size(); ++i) {
        if (i < paragraphs.size() && !paragraphs[i].isEmpty())
            continue;
        QList<QByteArray> block = paragraphs.mid(start, i - start);
        // The comparison is with whole lines, so a section that is commented out, ";[DataBase]",
        // does not count as the one in effect.
        const bool in_effect = block.contains("[DataBase]");
        // Two blank lines in a row give an empty block, so the emptiness check must come before
        // front().
        const bool wanted = !block.isEmpty() && block.front().contains(heading);
        // In the section in effect "dbms=odbc" becomes ";dbms=odbc". In the wanted one ";dbms=o73"
        // loses its semicolon, while a line with a blank or a second semicolon after the first is
        // prose and stays a comment. Blocks that are neither pass through unchanged.
        for (QByteArray& l : block) {
            if (in_effect && !l.startsWith(';'))
                l.prepend(';');
            else if (wanted && l.size() > 1 && l.startsWith(';') && l[1] != ' ' && l[1] != ';')
                l.remove(0, 1);
        }
        out += block;
        // The blank line is put back just where there was one, so joining the lines gives the same
        // layout as the input, with no extra line at the end.
        if (i < paragraphs.size())
            out += QByteArray();
        start = i + 1;
    }
    return out.join('\n');
}

TEST_F(Packages, TheExampleIniReadsAsEachOfItsVariants)
{
    const QString path = installed(QStringLiteral("usr/share/doc/quorlin/examples/quorlin.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray example = f.readAll();
    // The manual must name the path at which the package really puts the example.
    const Finished man = run(QStringLiteral("zcat"), {installed(QStringLiteral("usr/share/man/man1/quorlin.1.gz"))});
    EXPECT_TRUE(man.output.contains(QStringLiteral("/usr/share/doc/quorlin/examples/quorlin.ini")));

    struct Variant {
        QByteArray heading;  // empty: the file as installed
        const char* dbms;
        const char* dbparm_starts;
    };
    QTemporaryDir folder;
    for (const Variant& v : std::vector<Variant>{{{}, "odbc", "ConnectString='DRIVER={PostgreSQL Unicode};"},
                                                 {"SQLite file through ODBC", "odbc", "ConnectString='DRIVER=SQLite3;"},
                                                 {"Oracle through Qt's Oracle driver", "o73", ""}}) {
        SCOPED_TRACE(v.heading.toStdString());
        const QString file = folder.filePath(QStringLiteral("quorlin.ini"));
        QFile copy(file);
        // The same copy is rewritten for each variant. Truncating keeps the tail of a longer
        // earlier variant from being read as part of a shorter one.
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(v.heading.isEmpty() ? example : with_variant(example, v.heading));
        // The file is read back by name below, so it has to be closed, and its buffer written,
        // before that.
        copy.close();
        // Reads the copy through the platform's own profile reader, as bytes. The default "(none)"
        // tells a key that is missing from one that is present with another value.
        auto value = [&](const char* section, const char* key) {
            using platform::Text;
            return platform::profile_string(Text(file.toStdString()), Text(section), Text(key), Text("(none)")).bytes();
        };
        EXPECT_EQ(value("DataBase", "dbms"), v.dbms);
        EXPECT_TRUE(value("DataBase", "dbparm").starts_with(v.dbparm_starts)) << value("DataBase", "dbparm");
        EXPECT_NE(value("DataBase", "servername"), "(none)");
        // These sections lie outside the database variants, so they must read the same whichever
        // variant was switched on.
        EXPECT_EQ(value("dept", "wardcode"), "1201");
        EXPECT_EQ(value("security", "idlelock"), "10");
    }
}

// packaging/changelog from a release's entry to its end: what that release's packages carry.
QString changelog_from(const QString& release)
{
    // A missing file or entry is returned as a text in brackets. It cannot equal a packaged
    // changelog, so the caller's comparison fails and shows the reason.
    QFile f(QStringLiteral(SOURCE_DIR "/packaging/changelog"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(no packaging/changelog)");
    const QString text = QString::fromUtf8(f.readAll());
    // The closing bracket and blank are part of the search, so release 1.2 does not find the entry
    // of 1.2.1.
    const qsizetype at = text.indexOf(QStringLiteral("quorlin (") + release + QStringLiteral(") "));
    return at < 0 ? QStringLiteral("(no entry for ") + release + QLatin1Char(')') : text.mid(at);
}

// The version is not known beforehand, so a shell finds the package by pattern and dpkg-deb reads
// the version from it. The second "sh" fills $0, which makes the folder $1. The pattern has to
// match exactly one file.
QString previous_release()
{
    return run(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("dpkg-deb -f \"$1\"/previous/vantord_*.deb Version"),
                QStringLiteral("sh"), QStringLiteral(PACKAGES_DIR)})
        .output.trimmed();
}

TEST_F(Packages, EachCarriesItsOwnReleasesChangelogAndDate)
{
    const QString previous = previous_release();
    ASSERT_FALSE(previous.isEmpty());
    // With equal versions both changelog texts would be the same, and the comparisons below could
    // not tell one release from the other.
    ASSERT_NE(previous, version);
    const QString ours = changelog_from(version);
    const QString before = changelog_from(previous);
    // Both texts run to the end of the file, so the older one must be the tail of the newer. That
    // holds while new entries are put on top.
    ASSERT_TRUE(ours.endsWith(before)) << "newest first";
    ASSERT_LT(before.size(), ours.size());
    for (const char* p : {"quorlin", "vantord", "libvantor1", "libvantor-dev"}) {
        SCOPED_TRACE(p);
        const QString file =
            QStringLiteral("usr/share/doc/") + QString::fromLatin1(p) + QStringLiteral("/changelog.gz");
        EXPECT_EQ(run(QStringLiteral("zcat"), {installed(file)}).output, ours);
        if (std::string_view(p) == "quorlin")
            continue;  // the previous release is built for the server and the library only
        QTemporaryDir old;
        // $1 is the packages folder, $2 the package and $3 the target. A positional parameter
        // without braces takes one digit, so $2_ means the package name followed by an underscore,
        // and that underscore keeps the pattern to this package.
        ASSERT_EQ(run(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("dpkg-deb -x \"$1\"/previous/$2_*.deb \"$3\""),
                       QStringLiteral("sh"), QStringLiteral(PACKAGES_DIR), QString::fromLatin1(p), old.path()})
                      .exit_code,
                  0);
        EXPECT_EQ(run(QStringLiteral("zcat"), {QDir(old.path()).filePath(file)}).output, before);
    }
    // The man pages: the release's version and the date of its entry.
    const QRegularExpressionMatch trailer = QRegularExpression(QStringLiteral("\n -- [^\n]*>  ([^\n]+)\n")).match(ours);
    // The first trailer found belongs to the newest entry, which is this release's. The pattern
    // captures what follows the two blanks after the closing angle bracket: the date.
    ASSERT_TRUE(trailer.hasMatch());
    const QString date =
        QDateTime::fromString(trailer.captured(1), Qt::RFC2822Date).toString(QStringLiteral("yyyy-MM-dd"));
    // An invalid date turns into an empty string, so this catches a trailer that is not in the RFC
    // 2822 form before the man pages are compared with nothing.
    ASSERT_FALSE(date.isEmpty()) << trailer.captured(1).toStdString();
    for (const auto& [file, title] : std::vector<std::pair<const char*, const char*>>{
             {"usr/share/man/man1/quorlin.1.gz", ".TH QUORLIN 1 "},
             {"usr/share/man/man8/vantord.8.gz", ".TH VANTORD 8 "},
             {"usr/share/man/man1/vantor-cli.1.gz", ".TH VANTOR-CLI 1 "}}) {
        SCOPED_TRACE(file);
        const Finished r = run(QStringLiteral("zcat"), {installed(QString::fromLatin1(file))});
        ASSERT_EQ(r.exit_code, 0) << r.output.toStdString();
        const QString first = r.output.section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(first.startsWith(QString::fromLatin1(title) + QLatin1Char('"') + date + QLatin1Char('"')))
            << first.toStdString();
        // The blank before and the quote after the version make it stand alone: 1.2 is found
        // neither in 11.2 nor in 1.2.1.
        EXPECT_TRUE(first.contains(QLatin1Char(' ') + version + QLatin1Char('"'))) << first.toStdString();
        // The whole page is searched, so no @ may appear in it for another purpose either, such as
        // a mail address.
        EXPECT_FALSE(r.output.contains(QLatin1Char('@'))) << "left unfilled";
    }
}

TEST_F(Packages, InstalledCliStoresAUtf8NameOnTheInstalledServer)
{
    QTemporaryDir served;
    // The servers started in these tests each listen on a loopback address of their own, so one
    // still shutting down does not disturb the next.
    const QString host = QStringLiteral("127.61.10.2");
    QProcess server;
    server.setProcessEnvironment(installed_env());
    // The server's output goes to a file so that it can be read while the server is still running.
    server.setStandardOutputFile(served.filePath(QStringLiteral("audit")));
    QDir().mkpath(served.filePath(QStringLiteral("root")));
    server.start(installed(QStringLiteral("usr/bin/vantord")),
                 {QStringLiteral("--root"), served.filePath(QStringLiteral("root")), QStringLiteral("--listen"), host});
    ASSERT_TRUE(server.waitForStarted());
    // The file is opened anew on each call and read from the start, so the result holds everything
    // written so far. It is empty while the file cannot be opened.
    auto audit = [&] {
        QFile f(served.filePath(QStringLiteral("audit")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Polls up to 200 times 50 ms, about ten seconds, for the server to report that it listens; a
    // client started earlier could find nobody there.
    for (int i = 0; i < 200 && !audit().contains(QStringLiteral(" listening ")); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(audit().contains(QStringLiteral(" listening "))) << audit().toStdString();

    QFile local(served.filePath(QStringLiteral("local.doc")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    // The text is 11 bytes long: 7 up to and including the blank, 3 for 甲 in UTF-8, and the
    // closing brace. The audit line below must show the same number.
    local.write("{\\rtf1 甲}");
    local.close();
    QProcessEnvironment utf8 = installed_env();
    // The client runs in a UTF-8 locale whatever the machine's own is, so the Chinese name on its
    // command line can be read.
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const QString name = QStringLiteral("D:\\MRDATA\\甲\\1.doc");
    const Finished put = run(installed(QStringLiteral("usr/bin/vantor-cli")),
                             {QStringLiteral("put"), host, local.fileName(), name}, utf8);
    EXPECT_EQ(put.output, QStringLiteral("0 stored\n"));
    // The drive letter becomes a folder without its colon and the backslashes become folders, so
    // D:\MRDATA\甲\1.doc lies at D/MRDATA/甲/1.doc below the served root.
    EXPECT_TRUE(QFile::exists(served.filePath(QStringLiteral("root/D/MRDATA/甲/1.doc"))));
    // The client may be done before its line can be read in the file, so the test waits for it, up
    // to five seconds.
    for (int i = 0; i < 100 && !audit().contains(QStringLiteral(" put \"D:\\MRDATA\\甲\\1.doc\" ")); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(audit().contains(QStringLiteral(" put \"D:\\MRDATA\\甲\\1.doc\" 11 0\n"))) << audit().toStdString();
    // GBK has no code for this emoji, so the name cannot be sent. The client must refuse with
    // status 2 and say why.
    const Finished refused = run(installed(QStringLiteral("usr/bin/vantor-cli")),
                                 {QStringLiteral("put"), host, local.fileName(), QStringLiteral("D:\\😀.doc")}, utf8);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("GBK cannot hold"))) << refused.output.toStdString();
    // terminate() asks the server to stop, and it has ten seconds to end by itself.
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

TEST_F(Packages, InstalledQuorlinStartsAndStopsWithoutItsIni)
{
    // start() is given no environment here, so the variable is set in the test process itself for
    // the program to inherit. It stays set for tests that run later in the same process.
    qputenv("LD_LIBRARY_PATH", installed(lib).toLocal8Bit());
    quorlin.start(installed(QStringLiteral("usr/bin/quorlin")), x.name());
    const QString box = expect_window("stop message", QStringLiteral("用户登录"));
    ASSERT_FALSE(box.isEmpty());
    // Return closes the message box, after which the program has to end by itself with status 0.
    desktop.key(QStringLiteral("Return"));
    EXPECT_EQ(quorlin.wait_for_exit(30000), 0) << failed_step("program ends");
}

TEST_F(Packages, InstalledQuorlinReadsADocumentThroughTheInstalledLibrary)
{
    // Nothing beside the installed program: libvantor.so.1 is found where the system looks.
    ASSERT_FALSE(QFile::exists(installed(QStringLiteral("usr/bin/libvantor.so.1"))));
    qputenv("LD_LIBRARY_PATH", installed(lib).toLocal8Bit());
    e2e::RecordServer server("127.61.10.1");  // mr_work_path.ip_addr of record_server
    // The server has to be up and the document stored before the program starts, because the click
    // on the read button fetches it from there.
    ASSERT_TRUE(server.listening()) << server.log();
    ASSERT_EQ(server.store("E:\\MR\\SURGERY\\01\\00230000\\2.doc", "{\\rtf1 installed}"), 0);
    // The ini goes into the folder the program runs in, and must be there before start().
    test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");

    quorlin.start(installed(QStringLiteral("usr/bin/quorlin")), x.name());
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    desktop.click(main_window, read_button_x, read_button_y);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("read");
    // The same bytes were stored above, so this covers the whole way from the server through the
    // installed library to the opened document.
    EXPECT_EQ(opened(1), QByteArray("{\\rtf1 installed}"));
}

// A scratch copy of this system (tests/packaging/scratch-system) that the packages are installed
// into, purged from and upgraded in with the real dpkg and adduser; each call runs one shell
// script there, with $P the packages' folder, its changes kept for the next call.
class ScratchSystem {
public:
    // quiet COMMAND...: its output only when it fails (dpkg's and the scripts' notes are not the test's).
    static constexpr const char* quiet =
        "quiet() { \"$@\" >/tmp/quiet.log 2>&1 || { s=$?; cat /tmp/quiet.log; return $s; }; }\n";

    // Runs the script with $P, $V and quiet defined in front of it. With -e it stops at the first
    // command that fails, but a "test ... && echo ..." list whose test fails goes on. The scripts
    // use this to print a word only when something is found. The packages path stands in single
    // quotes, so it may not contain one.
    Finished sh(const QString& script) const
    {
        return run(QStringLiteral(SCRATCH_SYSTEM),
                   {state_.filePath(QStringLiteral("state")), QStringLiteral("--bind"), QStringLiteral(PACKAGES_DIR),
                    QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-ec"),
                    QStringLiteral("P='" PACKAGES_DIR "' V='") + version + QStringLiteral("'\n") + quiet + script});
    }

private:
    // Holds the changes the scripts make. Each ScratchSystem starts from an unchanged copy, calls
    // on one object build on each other, and everything disappears with the object.
    QTemporaryDir state_;
};

// The record server's road on a site: documents kept on another disk, bound into the state
// folder by the administrator's drop-in, so that the folder itself looks empty to the package.
TEST(PackagedServer, APurgeKeepsTheRecordsOwnerAndAReinstallServesThem)
{
    ScratchSystem system;
    const Finished installed = system.sh(QString::fromUtf8(R"sh(
        quiet dpkg -i "$P/libvantor1_${V}_amd64.deb" "$P/vantord_${V}_amd64.deb"
        echo "uid $(id -u vantord) gid $(id -g vantord)"
        test -L /etc/systemd/system/multi-user.target.wants/vantord.service && echo enabled
        mkdir -p /etc/systemd/system/vantord.service.d /srv/mrdata/D/MRDATA/78 /var/lib/vantord
        printf '[Service]\nBindPaths=/srv/mrdata:/var/lib/vantord\n' >/etc/systemd/system/vantord.service.d/override.conf
        printf '{\\rtf1 kept}' >/srv/mrdata/D/MRDATA/78/1.doc
        chown -R vantord:vantord /srv/mrdata /var/lib/vantord
    )sh"));
    ASSERT_EQ(installed.exit_code, 0) << installed.output.toStdString();
    // The first line, for example "uid 105 gid 110", is kept as it is. After the purge and after
    // the reinstall the same text must appear again.
    const QString ids = installed.output.section(QLatin1Char('\n'), 0, 0);
    ASSERT_TRUE(ids.startsWith(QStringLiteral("uid "))) << installed.output.toStdString();
    // The line breaks on both sides make sure that "enabled" stands on a line of its own and is
    // not part of some other message.
    EXPECT_TRUE(installed.output.contains(QStringLiteral("\nenabled\n"))) << installed.output.toStdString();

    const Finished purged = system.sh(QString::fromUtf8(R"sh(
        dpkg --purge vantord 2>&1
        echo "after: uid $(id -u vantord) gid $(id -g vantord) group $(getent group vantord | cut -d: -f1)"
        test -e /etc/default/vantord && echo "settings left"
        find /etc/systemd/system -name 'vantord.service' | grep -q . && echo "link left"
        find /etc/systemd/system -xtype l -name 'vantord*' | grep -q . && echo "dangling link"
        adduser --system --quiet another-service && echo "another $(id -u another-service)"
        stat -c 'owner %U' /srv/mrdata/D/MRDATA/78/1.doc
    )sh"));
    // The status is that of the last command, stat, since the searches before it may fail without
    // stopping the script. The purge's output is not silenced here, because its messages are
    // checked below.
    ASSERT_EQ(purged.exit_code, 0) << purged.output.toStdString();
    const std::string said = purged.output.toStdString();
    // The user and group must still exist with the same numbers. The documents carry these numbers
    // on disk, not names.
    EXPECT_TRUE(purged.output.contains(QStringLiteral("after: ") + ids + QStringLiteral(" group vantord\n"))) << said;
    for (const char* kept : {"/var/lib/vantord, /srv/mrdata", "system user vantord", "kept"})
        EXPECT_TRUE(purged.output.contains(QString::fromLatin1(kept))) << kept << "\n" << said;
    // The first two words would show that the account was removed; the "left" and "link" words are
    // printed by the script itself when it finds remains.
    for (const char* never : {"groupdel", "deluser:", "settings left", "link left", "dangling link", "warning"})
        EXPECT_FALSE(purged.output.contains(QString::fromLatin1(never))) << never << "\n" << said;
    // With "uid 105 gid 110", section 1 is "105". The newly created service user must not get that
    // number, or it would own the documents.
    EXPECT_FALSE(
        purged.output.contains(QStringLiteral("another ") + ids.section(QLatin1Char(' '), 1, 1) + QLatin1Char('\n')))
        << said;
    EXPECT_TRUE(purged.output.contains(QStringLiteral("owner vantord\n"))) << said;

    // Reinstalled: the same user, enabled again, serving the same documents as that user.
    const Finished again = system.sh(QString::fromUtf8(R"sh(
        quiet dpkg -i "$P/vantord_${V}_amd64.deb"
        echo "uid $(id -u vantord) gid $(id -g vantord)"
        test -L /etc/systemd/system/multi-user.target.wants/vantord.service && echo enabled
        setpriv --reuid=vantord --regid=vantord --init-groups /usr/bin/vantord --root /srv/mrdata --listen 127.61.10.3 >/tmp/audit &
        server=$!
        for i in $(seq 100); do grep -q ' listening ' /tmp/audit && break; sleep 0.1; done
        vantor-cli get 127.61.10.3 'D:\MRDATA\78\1.doc' /tmp/fetched.doc
        kill $server
        cat /tmp/fetched.doc
    )sh"));
    // The server is started directly as the user vantord on the folder that holds the documents,
    // so the fetch also proves that this user can read them.
    EXPECT_EQ(again.exit_code, 0) << again.output.toStdString();
    // The output is compared as a whole, so an extra message from any step fails the test. The
    // document was written without a final line break, and none follows it here.
    EXPECT_EQ(again.output, ids + QStringLiteral("\nenabled\n0 fetched\n{\\rtf1 kept}"));
}

// What systemd is asked while dpkg upgrades the server, and which program is in place then: a
// stand-in systemctl (a system with systemd running, as far as the scripts can tell) records it.
TEST(PackagedServer, AnUpgradeRestartsTheServerOnceTheNewProgramIsInPlace)
{
    ScratchSystem system;
    const Finished r = system.sh(QString::fromUtf8(R"sh(
        mkdir -p /run/systemd/system
        rm -f /usr/sbin/policy-rc.d  # a container's "start no services" (a site's server has none)
        cat >/usr/bin/systemctl <<'STAND_IN'
#!/bin/sh
echo "systemctl $* [$(/usr/bin/vantord --version 2>/dev/null | head -n 1)]" >>/tmp/asked
case "$*" in *is-enabled*) echo enabled ;; esac
exit 0
STAND_IN
        quiet dpkg -i "$P"/previous/libvantor1_*.deb "$P"/previous/vantord_*.deb
        echo "-- upgrade" >>/tmp/asked
        quiet dpkg -i "$P/libvantor1_${V}_amd64.deb" "$P/vantord_${V}_amd64.deb"
        echo "-- remove" >>/tmp/asked
        quiet dpkg -r vantord
        grep -v 'daemon-reload\|is-enabled\|is-active\| preset ' /tmp/asked
    )sh"));
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString();
    const QString previous = previous_release();
    // The old version is started at installation. The upgrade gives a single try-restart, made
    // with the new version already in place, and no separate stop before it. On removal the stop
    // comes while the program is still there. Another start or stop at any point would break the
    // equality.
    EXPECT_EQ(r.output, QStringLiteral("systemctl --quiet --system start vantord.service [vantord ") + previous +
                            QStringLiteral("]\n-- upgrade\nsystemctl try-restart vantord.service [vantord ") + version +
                            QStringLiteral("]\n-- remove\nsystemctl stop vantord.service [vantord ") + version +
                            QStringLiteral("]\n"));
}

// A site's programs built against the older library keep working when libvantor1 alone is
// upgraded; then everything upgrades.
TEST(PackagedServer, TheLibraryUpgradesAloneUnderProgramsBuiltAgainstTheOlder)
{
    ScratchSystem system;
    // The older server and client run here on the newer library. readlink and ldd show which
    // library file the client really loads, so the transfer cannot pass by using an older copy
    // left behind.
    const Finished r = system.sh(QString::fromUtf8(R"sh(
        quiet dpkg -i "$P"/previous/libvantor1_*.deb "$P"/previous/vantord_*.deb
        quiet dpkg -i "$P/libvantor1_${V}_amd64.deb"
        dpkg-query -W -f '${Package} ${Version} ${db:Status-Abbrev}\n' libvantor1 vantord
        mkdir -p /srv/t
        /usr/bin/vantord --root /srv/t --listen 127.61.10.4 >/tmp/audit &
        server=$!
        for i in $(seq 100); do grep -q ' listening ' /tmp/audit && break; sleep 0.1; done
        printf 'whole' >/tmp/doc
        vantor-cli put 127.61.10.4 /tmp/doc 'D:\1.doc'
        kill $server
        readlink -f "$(ldd /usr/bin/vantor-cli | sed -n 's/.*libvantor.so.1 => \([^ ]*\).*/\1/p')"
        quiet dpkg -i "$P/vantord_${V}_amd64.deb" "$P/libvantor-dev_${V}_amd64.deb"
        dpkg-query -W -f '${Package} ${Version} ${db:Status-Abbrev}\n' libvantor1 libvantor-dev vantord
    )sh"));
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString();
    const QString previous = previous_release();
    // dpkg-query lists packages by name, so libvantor-dev comes before libvantor1. The blank after
    // "ii" belongs to the three-character status. lib.mid(4) drops "usr/", which the text before
    // it already ends with.
    EXPECT_EQ(r.output, QStringLiteral("libvantor1 ") + version + QStringLiteral(" ii \nvantord ") + previous +
                            QStringLiteral(" ii \n0 stored\n/usr/") + lib.mid(4) + QStringLiteral("libvantor.so.") +
                            version + QStringLiteral("\nlibvantor-dev ") + version +
                            QStringLiteral(" ii \nlibvantor1 ") + version + QStringLiteral(" ii \nvantord ") + version +
                            QStringLiteral(" ii \n"));
}

}  // namespace
