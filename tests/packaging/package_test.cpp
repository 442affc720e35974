// The Debian package as a site receives it: built with CPack, unpacked into a scratch root
// (dpkg-deb -x, as dpkg -i would lay it out), its declared dependencies, and its programs run
// from there.
#include "e2e/e2e_fixture.h"
#include "e2e/record_server.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Finished {
    int exit_code = -1;
    QString output;
};

Finished run(const QString& program, const QStringList& arguments, const QString& folder = {}, int timeout_ms = 240000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    Finished r;
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("(timed out) ");
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.exit_code = p.exitCode();
    }
    r.output += QString::fromLocal8Bit(p.readAll());
    return r;
}

// One package for the whole suite: building it reinstalls the build folder.
class Package : public e2e::Session {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new QTemporaryDir;
        const QString out = scratch_->filePath(QStringLiteral("package"));
        const Finished built = run(QStringLiteral(CPACK_PATH), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out},
                              QStringLiteral(BUILD_DIR));
        cpack_output_ = new QString(built.output);
        const QStringList debs = QDir(out).entryList({QStringLiteral("quorlin_*.deb")}, QDir::Files);
        if (built.exit_code != 0 || debs.size() != 1)
            return;
        deb_ = new QString(QDir(out).filePath(debs.front()));
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), *deb_, root()});
    }
    static void TearDownTestSuite()
    {
        delete deb_;
        delete cpack_output_;
        delete scratch_;
        deb_ = nullptr;
        cpack_output_ = nullptr;
        scratch_ = nullptr;
    }
    void SetUp() override
    {
        e2e::Session::SetUp();
        ASSERT_NE(deb_, nullptr) << "cpack made no package: " << cpack_output_->toStdString();
    }
    static QString root() { return scratch_->filePath(QStringLiteral("root")); }
    static QString field(const char* name)
    {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), *deb_, QString::fromLatin1(name)}).output.trimmed();
    }

    static inline QTemporaryDir* scratch_ = nullptr;
    static inline QString* deb_ = nullptr;
    static inline QString* cpack_output_ = nullptr;
};

TEST_F(Package, HoldsTheProgramsTheLibraryItsHeaderAndTheService)
{
    for (const char* file : {"usr/bin/quorlin", "usr/bin/vantord", "usr/bin/vantor-cli", "usr/lib/libvantor.so", "usr/lib/libquorlin_printer.so",
                             "usr/include/vantor.h", "usr/lib/systemd/system/vantord.service",
                             "usr/share/doc/quorlin/examples/vantord"})
        EXPECT_TRUE(QFile::exists(QDir(root()).filePath(QString::fromLatin1(file)))) << file;
    for (const char* program : {"usr/bin/quorlin", "usr/bin/vantord", "usr/bin/vantor-cli"})
        EXPECT_TRUE(QFileInfo(QDir(root()).filePath(QString::fromLatin1(program))).isExecutable()) << program;
}

TEST_F(Package, DeclaresWhatTheProgramLoadsAtRunTime)
{
    const QString depends = field("Depends");
    // Loaded by name, so no linker can find them: the ODBC plugin, Qt's Chinese texts, the fonts.
    for (const char* package : {"libqt6sql6-odbc", "qt6-translations-l10n", "fonts-wqy-microhei", "fonts-liberation2",
                                "unixodbc", "adduser",
                                // found by dpkg-shlibdeps in what the programs link
                                "libqt6widgets6", "libc6"})
        EXPECT_TRUE(depends.split(QStringLiteral(", ")).filter(QRegularExpression(QStringLiteral("^") + QString::fromLatin1(package) +
                                                                                  QStringLiteral("( |$)")))
                        .size() == 1)
            << package << " missing from Depends: " << depends.toStdString();
    EXPECT_EQ(field("Recommends"), QStringLiteral("libreoffice-writer"));
    EXPECT_EQ(field("Package"), QStringLiteral("quorlin"));
}

TEST_F(Package, AptCanInstallItWithItsDependencies)
{
    // What dpkg -i followed by apt-get -f install would do, simulated: every dependency resolves.
    const Finished r = run(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("--simulate"), *deb_}, {}, 120000);
    EXPECT_EQ(r.exit_code, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("Inst quorlin (1.0.0 "))) << r.output.toStdString();
}

TEST_F(Package, TheServiceRunsTheInstalledServerAsItsOwnUser)
{
    QFile unit(QDir(root()).filePath(QStringLiteral("usr/lib/systemd/system/vantord.service")));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(unit.readAll()).split(QLatin1Char('\n'));
    for (const char* line : {"User=vantord", "StateDirectory=vantord", "EnvironmentFile=-/etc/default/vantord",
                             "ExecStart=/usr/bin/vantord --root ${VANTORD_ROOT} --listen ${VANTORD_LISTEN} $VANTORD_OPTIONS"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;

    const Finished control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), *deb_, QStringLiteral("postinst")});
    EXPECT_TRUE(control.output.contains(QStringLiteral("adduser --system --group --home /var/lib/vantord"))) << control.output.toStdString();
}

TEST_F(Package, InstalledVantorCliFindsTheLibraryBesideIt)
{
    // Nothing listens on this address: the library's own code for a refused connection.
    const Finished r = run(QDir(root()).filePath(QStringLiteral("usr/bin/vantor-cli")),
                      {QStringLiteral("delete"), QStringLiteral("127.61.10.99"), QStringLiteral("D:\\x")}, {}, 60000);
    EXPECT_EQ(r.exit_code, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.split(QLatin1Char('\n')).contains(QStringLiteral("-2 server not reached (host lookup or connection failed)")))
        << r.output.toStdString();
}

TEST_F(Package, InstalledQuorlinStartsAndStopsWithoutItsIni)
{
    quorlin.start(QDir(root()).filePath(QStringLiteral("usr/bin/quorlin")), x.name());
    const QString box = expect_window("stop message", QStringLiteral("用户登录"));
    ASSERT_FALSE(box.isEmpty());
    desktop.key(QStringLiteral("Return"));
    EXPECT_EQ(quorlin.wait_for_exit(30000), 0) << failed_step("program ends");
}

TEST_F(Package, InstalledQuorlinReadsADocumentThroughTheInstalledLibrary)
{
    // Nothing beside the installed program: libvantor is found in ../lib when the read needs it.
    ASSERT_FALSE(QFile::exists(QDir(root()).filePath(QStringLiteral("usr/bin/libvantor.so"))));
    e2e::RecordServer server("127.61.10.1");   // mr_work_path.ip_addr of record_server
    ASSERT_TRUE(server.listening()) << server.log();
    ASSERT_EQ(server.store("E:\\MR\\SURGERY\\01\\00230000\\2.doc", "{\\rtf1 installed}"), 0);
    test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");

    quorlin.start(QDir(root()).filePath(QStringLiteral("usr/bin/quorlin")), x.name());
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    desktop.click(main_window, read_button_x, read_button_y);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("read");
    EXPECT_EQ(opened(1), QByteArray("{\\rtf1 installed}"));
}

}  // namespace
