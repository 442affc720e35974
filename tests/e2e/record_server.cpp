/*
 * Runs a vantord over a root folder inside a temporary directory and sends it documents, each
 * written to a scratch file there and passed to put_file.
 */
#include "tests/e2e/record_server.h"

#include "transfer/vantor.h"

#include <QDir>
#include <QFile>

namespace e2e {

RecordServer::RecordServer(std::string address) : address_(std::move(address))
{
    // server_ stays null here, so listening() is false and log() is empty.
    if (!dir_.isValid())
        return;
    const QDir dir(dir_.path());
    dir.mkpath(QStringLiteral("root"));
    server_ =
        std::make_unique<vantor_test::vantord_process>(address_, dir.filePath(QStringLiteral("root")).toStdString(),
                                                       dir.filePath(QStringLiteral("vantord.log")).toStdString());
}

int RecordServer::store(const char* remote_name, const char* bytes)
{
    // Each call overwrites the same file.
    const QString local = QDir(dir_.path()).filePath(QStringLiteral("document"));
    QFile f(local);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) < 0)
        return -100;
    f.close();
    return put_file(address_.c_str(), local.toLocal8Bit().constData(), remote_name, 1);
}

}  // namespace e2e
