// quorlin as `cmake --install --prefix P` lays it out, on a machine whose system has no libvantor
// (the test covers any copy the system has, in a mount namespace of its own): logged in against
// the real PostgreSQL test server, it reads a document from a real vantord through the library
// installed with it.
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/record_server.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#ifndef BUILD_DIR
#error "BUILD_DIR: the build tree to install"
#endif

namespace {

struct Done {
    bool ok = false;
    QString output;
};

Done run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Done d;
    d.ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    d.output = QString::fromLocal8Bit(p.readAll());
    return d;
}

class Installed : public e2e::Session {
protected:
    static void SetUpTestSuite()
    {
        prefix_ = new QTemporaryDir;
        for (const char* component : {"quorlin", "libvantor1"}) {
            const Done d = run(QStringLiteral(CMAKE_COMMAND),
                               {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
                                prefix_->path(), QStringLiteral("--component"), QString::fromLatin1(component)});
            installed_ = installed_ && d.ok;
            install_log_ += d.output;
        }
    }
    static void TearDownTestSuite()
    {
        delete prefix_;
        prefix_ = nullptr;
    }
    static QString in_prefix(const QString& file) { return QDir(prefix_->path()).filePath(file); }

    static inline QTemporaryDir* prefix_ = nullptr;
    static inline bool installed_ = true;
    static inline QString install_log_;
};

TEST_F(Installed, QuorlinReadsADocumentThroughTheLibraryInstalledWithIt)
{
    ASSERT_TRUE(installed_) << install_log_.toStdString();
    const QString program = in_prefix(QStringLiteral(INSTALL_BINDIR "/quorlin"));
    const QString library = QFileInfo(in_prefix(QStringLiteral(INSTALL_LIBDIR "/libvantor.so.1"))).canonicalFilePath();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << install_log_.toStdString();
    ASSERT_FALSE(library.isEmpty()) << install_log_.toStdString();
    ASSERT_FALSE(QFile::exists(in_prefix(QStringLiteral(INSTALL_BINDIR "/libvantor.so.1"))))
        << "nothing beside the program: the install's own library folder is what is tried";

    e2e::RecordServer server("127.61.10.1");  // mr_work_path.ip_addr of record_server
    ASSERT_TRUE(server.listening()) << server.log();
    ASSERT_EQ(server.store("E:\\MR\\SURGERY\\01\\00230000\\2.doc", "{\\rtf1 installed}"), 0);
    test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");

    quorlin.start(QStringLiteral(WITHOUT_SYSTEM_LIBVANTOR), x.name(), {program});
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    desktop.click(main_window, read_button_x, read_button_y);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("read");
    EXPECT_EQ(opened(1), QByteArray("{\\rtf1 installed}"));

    // The copy bound is the one in the prefix, not one the system has.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(quorlin.pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly)) << failed_step("process maps");
    QStringList bound;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("libvantor"))
            bound << QString::fromLocal8Bit(line.mid(line.indexOf('/')));
    }
    bound.removeDuplicates();
    EXPECT_EQ(bound, QStringList{library});
}

}  // namespace
