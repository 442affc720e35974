// The Debian packages as a site receives them (built by packaging_build): what each one holds
// and declares, that apt can install each with what it depends on, and the programs run from a
// scratch root the packages are unpacked into (dpkg-deb -x, as dpkg -i would lay them out; the
// root's library folder stands in for the system's).
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/record_server.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString version = QStringLiteral(QUORLIN_VERSION);
const QString lib = QStringLiteral("usr/lib/" LIBRARY_ARCHITECTURE "/");

struct Finished {
    int exit_code = -1;
    QString output;
};

Finished run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeout_ms = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Finished r;
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("(timed out) ");
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.exit_code = p.exitCode();
    }
    r.output += QString::fromUtf8(p.readAll());
    return r;
}

QString deb(const char* package)
{
    return QDir(QStringLiteral(PACKAGES_DIR))
        .filePath(QString::fromLatin1(package) + QLatin1Char('_') + version + QStringLiteral("_amd64.deb"));
}

QString field(const char* package, const char* name)
{
    return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb(package), QString::fromLatin1(name)})
        .output.trimmed();
}

QString control_file(const char* package, const char* file)
{
    return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb(package), QString::fromLatin1(file)}).output;
}

// Every package unpacked into one root, as the record server and a ward PC together would have.
class Packages : public e2e::Session {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new QTemporaryDir;
        for (const char* p : {"quorlin", "vantord", "libvantor1", "libvantor-dev"})
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb(p), root()});
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }
    static QString root() { return scratch_->filePath(QStringLiteral("root")); }
    static QString installed(const QString& file) { return QDir(root()).filePath(file); }
    // The environment of a program run from the root: its library folder is the system's.
    static QProcessEnvironment installed_env()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        QTemporaryDir alone;
        ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb(c.package), alone.path()}).exit_code, 0);
        for (QString file : c.files) {
            const bool executable = file.endsWith(QLatin1Char('*'));
            file.remove(QLatin1Char('*'));
            const QFileInfo info(QDir(alone.path()).filePath(file));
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
    const QStringList entry = QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n'));
    for (const char* line : {"Exec=quorlin", "Icon=quorlin", "Categories=Office;MedicalSoftware;"})
        EXPECT_TRUE(entry.contains(QString::fromLatin1(line))) << line;
}

struct Declared {
    const char* package;
    const char* field;
    std::vector<const char*> present;  // each a package (or a relation) of the field
    std::vector<const char*> absent;
};

TEST_F(Packages, EachDeclaresWhatItNeedsAndNoMore)
{
    const std::string exactly = "libvantor1 (= " + version.toStdString() + ")";
    for (const Declared& d :
         std::vector<Declared>{// Loaded by name, so no linker can find them: the library, the ODBC plugin, Qt's
                               // Chinese texts, the fonts; the rest dpkg-shlibdeps finds in what quorlin links.
                               {"quorlin",
                                "Depends",
                                {exactly.c_str(), "libqt6sql6-odbc", "qt6-translations-l10n", "fonts-wqy-microhei",
                                 "fonts-liberation2", "unixodbc", "libqt6widgets6", "libc6"},
                                {"adduser"}},
                               {"quorlin", "Recommends", {"libreoffice-writer"}, {}},
                               {"vantord",
                                "Depends",
                                {"adduser", exactly.c_str(), "libc6"},
                                {"libqt6core6", "libqt6widgets6", "fonts-wqy-microhei"}},
                               {"libvantor1", "Depends", {"libc6"}, {"libstdc++6"}},
                               {"libvantor-dev", "Depends", {exactly.c_str()}, {}}}) {
        const QStringList relations = field(d.package, d.field).split(QStringLiteral(", "));
        SCOPED_TRACE(std::string(d.package) + " " + d.field + ": " +
                     relations.join(QStringLiteral(", ")).toStdString());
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
    }
    EXPECT_EQ(field("libvantor1", "Section"), QStringLiteral("libs"));
    EXPECT_EQ(field("libvantor-dev", "Section"), QStringLiteral("libdevel"));
    // The library: its SONAME in shlibs, ld.so's cache through the trigger.
    EXPECT_EQ(control_file("libvantor1", "shlibs").trimmed(),
              QStringLiteral("libvantor 1 libvantor1 (= ") + version + QStringLiteral(")"));
    EXPECT_EQ(control_file("libvantor1", "triggers").trimmed(), QStringLiteral("activate-noawait ldconfig"));
    EXPECT_TRUE(
        run(QStringLiteral("readelf"), {QStringLiteral("-d"), installed(lib + QStringLiteral("libvantor.so.1"))})
            .output.contains(QStringLiteral("Library soname: [libvantor.so.1]")));
    // The server: its settings a conffile, its user made on install, stopped on removal.
    EXPECT_EQ(control_file("vantord", "conffiles").trimmed(), QStringLiteral("/etc/default/vantord"));
    EXPECT_TRUE(control_file("vantord", "postinst")
                    .contains(QStringLiteral("adduser --system --group --home /var/lib/vantord")));
    EXPECT_TRUE(control_file("vantord", "prerm").contains(QStringLiteral("deb-systemd-invoke stop vantord.service")));
    EXPECT_TRUE(control_file("vantord", "postrm").contains(QStringLiteral("deluser --system --quiet vantord")));
}

TEST_F(Packages, AptCanInstallEachWithWhatItDependsOn)
{
    // What dpkg -i followed by apt-get -f install would do, simulated: every dependency resolves.
    struct Install {
        std::vector<const char*> debs;
        const char* installs;
    };
    for (const Install& i : std::vector<Install>{{{"libvantor1"}, "libvantor1"},
                                                 {{"libvantor1", "libvantor-dev"}, "libvantor-dev"},
                                                 {{"libvantor1", "quorlin"}, "quorlin"},
                                                 {{"libvantor1", "vantord"}, "vantord"}}) {
        SCOPED_TRACE(i.installs);
        QStringList arguments = {QStringLiteral("install"), QStringLiteral("--simulate")};
        for (const char* d : i.debs)
            arguments << deb(d);
        const Finished r = run(QStringLiteral("apt-get"), arguments);
        EXPECT_EQ(r.exit_code, 0) << r.output.toStdString();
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
    for (const char* example : {"#VANTORD_OPTIONS=--allow 192.168.10.0/24,192.168.20.0/24 --read-only",
                                "#   BindPaths=/srv/mrdata:/var/lib/vantord"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(example))) << example;
}

TEST_F(Packages, InstalledProgramsAnswerHelpAndVersion)
{
    // Without a display: quorlin answers before it would open any window.
    QProcessEnvironment bare = installed_env();
    bare.remove(QStringLiteral("DISPLAY"));
    bare.remove(QStringLiteral("QT_QPA_PLATFORM"));
    struct Answer {
        const char* program;
        const char* argument;
        QString starts;
    };
    for (const Answer& a : std::vector<Answer>{
             {"usr/bin/quorlin", "--version", QStringLiteral("quorlin ") + version + QLatin1Char('\n')},
             {"usr/bin/quorlin", "--help", QStringLiteral("usage: quorlin [--help | --version]\n")},
             {"usr/bin/vantord", "--version", QStringLiteral("vantord ") + version + QLatin1Char('\n')},
             {"usr/bin/vantor-cli", "--version", QStringLiteral("vantor-cli ") + version + QLatin1Char('\n')},
             {"usr/bin/vantor-cli", "--help",
              QStringLiteral("usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n")}}) {
        SCOPED_TRACE(std::string(a.program) + " " + a.argument);
        const Finished r = run(installed(QString::fromLatin1(a.program)), {QString::fromLatin1(a.argument)}, bare);
        EXPECT_EQ(r.exit_code, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.startsWith(a.starts)) << r.output.toStdString();
    }
    EXPECT_TRUE(run(installed(QStringLiteral("usr/bin/quorlin")), {QStringLiteral("--help")}, bare)
                    .output.contains(QStringLiteral("/etc/quorlin")));
}

TEST_F(Packages, ChangelogsAndManPagesCarryTheProjectVersion)
{
    struct Document {
        const char* file;
        QString first_line;
    };
    for (const Document& d :
         std::vector<Document>{{"usr/share/doc/quorlin/changelog.gz",
                                QStringLiteral("quorlin (") + version + QStringLiteral(") unstable")},
                               {"usr/share/doc/vantord/changelog.gz",
                                QStringLiteral("quorlin (") + version + QStringLiteral(") unstable")},
                               {"usr/share/man/man1/quorlin.1.gz", QStringLiteral(".TH QUORLIN 1 ")},
                               {"usr/share/man/man8/vantord.8.gz", QStringLiteral(".TH VANTORD 8 ")},
                               {"usr/share/man/man1/vantor-cli.1.gz", QStringLiteral(".TH VANTOR-CLI 1 ")}}) {
        SCOPED_TRACE(d.file);
        const Finished r = run(QStringLiteral("zcat"), {installed(QString::fromLatin1(d.file))});
        ASSERT_EQ(r.exit_code, 0) << r.output.toStdString();
        const QString first = r.output.section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(first.startsWith(d.first_line)) << first.toStdString();
        EXPECT_TRUE(first.contains(version)) << first.toStdString();
        EXPECT_FALSE(r.output.contains(QStringLiteral("@PROJECT_VERSION"))) << "left unfilled";
    }
}

TEST_F(Packages, InstalledCliStoresAUtf8NameOnTheInstalledServer)
{
    QTemporaryDir served;
    const QString host = QStringLiteral("127.61.10.2");
    QProcess server;
    server.setProcessEnvironment(installed_env());
    server.setStandardOutputFile(served.filePath(QStringLiteral("audit")));
    QDir().mkpath(served.filePath(QStringLiteral("root")));
    server.start(installed(QStringLiteral("usr/bin/vantord")),
                 {QStringLiteral("--root"), served.filePath(QStringLiteral("root")), QStringLiteral("--listen"), host});
    ASSERT_TRUE(server.waitForStarted());
    auto audit = [&] {
        QFile f(served.filePath(QStringLiteral("audit")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    for (int i = 0; i < 200 && !audit().contains(QStringLiteral(" listening ")); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(audit().contains(QStringLiteral(" listening "))) << audit().toStdString();

    QFile local(served.filePath(QStringLiteral("local.doc")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("{\\rtf1 甲}");
    local.close();
    QProcessEnvironment utf8 = installed_env();
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const QString name = QStringLiteral("D:\\MRDATA\\甲\\1.doc");
    const Finished put = run(installed(QStringLiteral("usr/bin/vantor-cli")),
                             {QStringLiteral("put"), host, local.fileName(), name}, utf8);
    EXPECT_EQ(put.output, QStringLiteral("0 stored\n"));
    EXPECT_TRUE(QFile::exists(served.filePath(QStringLiteral("root/D/MRDATA/甲/1.doc"))));
    for (int i = 0; i < 100 && !audit().contains(QStringLiteral(" put \"D:\\MRDATA\\甲\\1.doc\" ")); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(audit().contains(QStringLiteral(" put \"D:\\MRDATA\\甲\\1.doc\" 11 0\n"))) << audit().toStdString();
    const Finished refused = run(installed(QStringLiteral("usr/bin/vantor-cli")),
                                 {QStringLiteral("put"), host, local.fileName(), QStringLiteral("D:\\😀.doc")}, utf8);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("GBK cannot hold"))) << refused.output.toStdString();
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

TEST_F(Packages, InstalledQuorlinStartsAndStopsWithoutItsIni)
{
    qputenv("LD_LIBRARY_PATH", installed(lib).toLocal8Bit());
    quorlin.start(installed(QStringLiteral("usr/bin/quorlin")), x.name());
    const QString box = expect_window("stop message", QStringLiteral("用户登录"));
    ASSERT_FALSE(box.isEmpty());
    desktop.key(QStringLiteral("Return"));
    EXPECT_EQ(quorlin.wait_for_exit(30000), 0) << failed_step("program ends");
}

TEST_F(Packages, InstalledQuorlinReadsADocumentThroughTheInstalledLibrary)
{
    // Nothing beside the installed program: libvantor.so.1 is found where the system looks.
    ASSERT_FALSE(QFile::exists(installed(QStringLiteral("usr/bin/libvantor.so.1"))));
    qputenv("LD_LIBRARY_PATH", installed(lib).toLocal8Bit());
    e2e::RecordServer server("127.61.10.1");  // mr_work_path.ip_addr of record_server
    ASSERT_TRUE(server.listening()) << server.log();
    ASSERT_EQ(server.store("E:\\MR\\SURGERY\\01\\00230000\\2.doc", "{\\rtf1 installed}"), 0);
    test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");

    quorlin.start(installed(QStringLiteral("usr/bin/quorlin")), x.name());
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    desktop.click(main_window, read_button_x, read_button_y);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("read");
    EXPECT_EQ(opened(1), QByteArray("{\\rtf1 installed}"));
}

}  // namespace
