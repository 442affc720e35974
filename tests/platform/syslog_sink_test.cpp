// The system log sink: the datagram it makes, and a line through the socket of a private rsyslog
// daemon that the test starts and stops.
#include "platform/core/syslog_sink.h"
#include "tests/support/stderr_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// rsyslogd in the foreground with a configuration of our own: one socket in a temporary folder,
// authpriv lines to one file, everything else to another, in a format the test can read.
class PrivateSyslog {
public:
    // Each early return leaves running_ false, so a missing program, a failed write or a failed
    // start all look the same to the caller, who has to ask running() before using the socket.
    PrivateSyslog()
    {
        // With folders given, findExecutable looks only in them and not in PATH, which for
        // ordinary users often lacks the sbin folders.
        const QString rsyslogd = QStandardPaths::findExecutable(QStringLiteral("rsyslogd"), {"/usr/sbin", "/sbin"});
        if (rsyslogd.isEmpty())
            return;
        const QString conf = dir_.filePath("rsyslog.conf");
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The four-argument arg() fills %1 to %4 in a single pass and leaves rsyslog's own %...%
        // properties alone, as no digit follows their percent signs. SysSock.Use="off" keeps this
        // daemon away from the machine's own log socket.
        file.write(QStringLiteral(
                       "global(workDirectory=\"%1\")\n"
                       "module(load=\"imuxsock\" SysSock.Use=\"off\")\n"
                       "input(type=\"imuxsock\" Socket=\"%2\" RateLimit.Interval=\"0\")\n"
                       "template(name=\"plain\" type=\"string\" string=\"%syslogfacility-text%.%syslogseverity-text% "
                       "%syslogtag%%msg%\\n\")\n"
                       "authpriv.* action(type=\"omfile\" file=\"%3\" template=\"plain\")\n"
                       "*.*;authpriv.none action(type=\"omfile\" file=\"%4\" template=\"plain\")\n")
                       .arg(dir_.path(), socket(), authpriv(), other())
                       .toUtf8());
        // Closing flushes the text to disk, so the daemon started next reads a complete
        // configuration.
        file.close();
        daemon_.setProcessChannelMode(QProcess::ForwardedChannels);
        // With -n the daemon does not fork into the background, so the process that daemon_
        // watches and later terminates is rsyslogd itself.
        daemon_.start(rsyslogd, {"-n", "-f", conf, "-i", dir_.filePath("rsyslogd.pid")});
        if (!daemon_.waitForStarted(10000))
            return;
        // A started process is not yet a listening one. The socket's appearance is the sign of
        // readiness, awaited for at most 200 × 50 ms, ten seconds.
        for (int i = 0; i < 200 && !QFileInfo::exists(socket()); ++i)
            QTest::qWait(50);
        running_ = QFileInfo::exists(socket());
    }
    ~PrivateSyslog()
    {
        // The daemon has to end while its folder still exists. It gets five seconds to finish by
        // itself before it is killed.
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000)) {
                daemon_.kill();
                daemon_.waitForFinished(5000);
            }
        }
    }
    PrivateSyslog(const PrivateSyslog&) = delete;
    PrivateSyslog& operator=(const PrivateSyslog&) = delete;

    bool running() const { return running_; }
    QString socket() const { return dir_.filePath("log"); }
    QString authpriv() const { return dir_.filePath("authpriv.log"); }
    QString other() const { return dir_.filePath("other.log"); }

    // The file's text once it holds `lines` lines (waits at most ten seconds).
    static QString text_of(const QString& path, int lines)
    {
        // The file is opened afresh each round, since it may not exist yet or may hold only part
        // of the lines. On a timeout the result is a null string, which makes the caller's
        // comparison fail.
        for (int i = 0; i < 200; ++i) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(f.readAll());
                if (text.count(QLatin1Char('\n')) >= lines)
                    return text;
            }
            QTest::qWait(50);
        }
        return {};
    }

private:
    // Declared before daemon_ and so destroyed after it: the folder with the socket and logs is
    // removed last.
    QTemporaryDir dir_;
    QProcess daemon_;
    bool running_ = false;
};

TEST(SyslogSink, DatagramCarriesFacilityIdentAndProcess)
{
    // The path leads nowhere on purpose: datagram() only builds the text and needs no socket.
    const platform::SyslogSink sink("quorlin", "/nonexistent/log");
    const QString datagram = QString::fromStdString(sink.datagram("read result=0"));
    // <86>: authpriv (10) × 8 + info (6).
    const QRegularExpression form(
        QStringLiteral(
            "^<86>(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
            "quorlin\\[%1\\]: read result=0$")
            .arg(::getpid()));
    EXPECT_TRUE(form.match(datagram).hasMatch()) << datagram.toStdString();
}

TEST(SyslogSink, WithoutALogOnlyTheLossIsToldNotTheLine)
{
    QTemporaryDir dir;
    platform::SyslogSink sink("quorlin", dir.filePath("no-log").toStdString());
    test_support::StderrCapture error;
    sink.write("read patient=12345678 result=0");
    // The whole of stderr is compared, so the test also fails if the patient number from the lost
    // line turns up in it.
    EXPECT_EQ(error.text(), "quorlin: the system log cannot be reached (" + dir.filePath("no-log").toStdString() +
                                "); a line of the trail is lost\n");
}

TEST(SyslogSink, LinesReachAPrivateSyslogDaemonUnderAuthpriv)
{
    PrivateSyslog syslog;
    if (!syslog.running())
        GTEST_SKIP() << "rsyslogd is not installed (scripts/install-deps installs it) or did not start";
    platform::SyslogSink sink("quorlin", syslog.socket().toStdString());
    sink.write("read patient=12345678 remote=D:\\MRDATA\\病历\\1.doc result=0");
    sink.write("read patient=42 result=-2");
    const QString expected =
        QStringLiteral(
            "authpriv.info quorlin[%1]: read patient=12345678 remote=D:\\MRDATA\\病历\\1.doc result=0\n"
            "authpriv.info quorlin[%1]: read patient=42 result=-2\n")
            .arg(::getpid());
    // Waiting for two lines keeps the comparison from running after only the first has been
    // written. Equality also shows that order, backslashes and Chinese characters survive the
    // daemon.
    EXPECT_EQ(PrivateSyslog::text_of(syslog.authpriv(), 2), expected);
    // Checked after both lines have arrived; had one been filed under another facility, this file
    // would exist.
    EXPECT_FALSE(QFileInfo::exists(syslog.other()));
}

}  // namespace
