// LibreOffice as the word processor: the document opens read-only in a process of its own, which
// outlives the read and the program.
#include "platform/word_processor.h"

#ifndef _WIN32

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform {

struct WordProcessor::Instance {
    QString program;
};

WordProcessor::WordProcessor() = default;
WordProcessor::~WordProcessor() { release(); }

long WordProcessor::connect()
{
    release();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        return -1;
    instance_ = std::make_unique<Instance>(Instance{program});
    return 0;
}

void WordProcessor::set_visible(bool) {}

bool WordProcessor::open(const Text& file, bool)
{
    if (!instance_)
        return false;
    const QString path = QFile::decodeName(QByteArray::fromStdString(file.bytes()));
    return QProcess::startDetached(instance_->program, {QStringLiteral("--nologo"), QStringLiteral("--view"), path});
}

void WordProcessor::release()
{
    instance_.reset();
}

}  // namespace platform

#endif
