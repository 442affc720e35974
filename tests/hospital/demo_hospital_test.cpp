// The demo hospital as scripts/demo makes it: the generator's --demo data in an SQLite file, and
// its documents stored on a real vantord by quorlin-demo-documents, under the names the program
// will ask for. vantord listens on 127.61.14.1, an address no other test uses.
#include "tests/support/vantord_process.h"
#include "transfer/vantor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

namespace {

constexpr const char* address = "127.61.14.1";

struct Finished {
    int exit_code = -1;
    QByteArray output;
};

Finished run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, arguments);
    p.write(input);
    p.closeWriteChannel();
    Finished r;
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        r.exit_code = p.exitCode();
    r.output = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

QByteArray file_contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DemoHospital, EveryDocumentLiesWhereTheProgramLooks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString database = dir.filePath(QStringLiteral("hospital.sqlite"));
    ASSERT_EQ(run(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database},
                  file_contents(QStringLiteral(QUORLIN_SCHEMA_DIR "/sqlite.sql")))
                  .exit_code,
              0);
    const Finished sql = run(QStringLiteral(QUORLIN_HOSPITAL_PATH), {QStringLiteral("--demo")});
    ASSERT_EQ(sql.exit_code, 0);
    ASSERT_EQ(run(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database}, sql.output).exit_code, 0);

    QDir(dir.path()).mkpath(QStringLiteral("root"));
    vantor_test::vantord_process server(address, dir.filePath(QStringLiteral("root")).toStdString(),
                                        dir.filePath(QStringLiteral("vantord.log")).toStdString());
    ASSERT_TRUE(server.listening()) << server.log();

    const Finished loaded = run(QStringLiteral(QUORLIN_DEMO_DOCUMENTS_PATH),
                                {QStringLiteral("DRIVER=SQLite3;Database=") + database + QStringLiteral(";NoCreat=1"),
                                 QString::fromLatin1(address), dir.path()});
    EXPECT_EQ(loaded.exit_code, 0) << loaded.output.toStdString();
    EXPECT_EQ(loaded.output, QByteArray("35 documents stored on 127.61.14.1\n"));

    // Three of them, fetched back by name as the program would.
    struct Case {
        const char* remote;
        const char* name;
        const char* topic;
    };
    for (const Case c : {Case{"D:\\MRDATA\\78\\00123456\\1.doc", "\\u24352?\\u20255?",
                              "\\u20837?\\u-27038?\\u-29776?\\u24405?"},  // 张伟 入院记录
                         Case{"D:\\MRDATA\\02\\00202310\\3.doc", "\\u26446?\\u31168?\\u-32015?",
                              "\\u30149?\\u31243?\\u-29776?\\u24405?"},  // 李秀英 病程记录
                         Case{"D:\\MRDATA\\23\\23000001\\2.doc", "\\u21608?\\u26480?",
                              "\\u26415?\\u21069?\\u23567?\\u32467?"}}) {  // 周杰 术前小结
        SCOPED_TRACE(c.remote);
        const QString local = dir.filePath(QStringLiteral("fetched"));
        ASSERT_EQ(get_file(address, c.remote, local.toLocal8Bit().constData(), 1), 0);
        const QByteArray rtf = file_contents(local);
        EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
        EXPECT_TRUE(rtf.contains(c.name)) << rtf.toStdString();
        EXPECT_TRUE(rtf.contains(c.topic)) << rtf.toStdString();
    }
    // 陈静 was admitted today: no document yet, on the server neither.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("root/D/MRDATA/05/00202310"))));
}

}  // namespace
