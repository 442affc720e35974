// Word through automation ("word.application"): made visible, the document opened without the
// format question. Each read connects to a new application; the program's instance keeps the
// applications it started, so that closing its documents quits them (without saving: the
// documents are read-only copies). Without ActiveQt in the build no word processor can be reached.
#include "platform/widgets/word_processor.h"

#ifdef _WIN32

#include "platform/core/gbk.h"

#include <vector>

#ifdef QUORLIN_ACTIVEQT
#include <QAxObject>
#endif

namespace platform {

struct WordProcessorInstance::State {
#ifdef QUORLIN_ACTIVEQT
    std::vector<std::unique_ptr<QAxObject>> applications;
#endif
};

struct WordProcessor::Connection {
#ifdef QUORLIN_ACTIVEQT
    std::unique_ptr<QAxObject> application = std::make_unique<QAxObject>();
#endif
};

WordProcessorInstance::WordProcessorInstance(const QString&) : state_(std::make_unique<State>())
{
}
WordProcessorInstance::~WordProcessorInstance()
{
    close_documents();
}

void WordProcessorInstance::end_left_behind(const QString&)
{
    // Word keeps no profile of the program's: a killed run's documents stay with the user's Word.
}

const QString& WordProcessorInstance::refusal() const
{
    static const QString none;
    return none;
}

bool WordProcessorInstance::running() const
{
#ifdef QUORLIN_ACTIVEQT
    return !state_->applications.empty();
#else
    return false;
#endif
}

void WordProcessorInstance::close_documents()
{
#ifdef QUORLIN_ACTIVEQT
    // Quit(false): no question about saving.
    for (const std::unique_ptr<QAxObject>& application : state_->applications)
        application->dynamicCall("Quit(const QVariant&)", false);
    state_->applications.clear();
#endif
}

WordProcessor::WordProcessor(WordProcessorInstance& instance) : owner_(instance)
{
}
WordProcessor::~WordProcessor()
{
    release();
}

long WordProcessor::connect()
{
    release();
#ifdef QUORLIN_ACTIVEQT
    auto connection = std::make_unique<Connection>();
    if (!connection->application->setControl(QStringLiteral("word.application")))
        return -1;
    connection_ = std::move(connection);
    return 0;
#else
    return -1;
#endif
}

void WordProcessor::set_visible(bool visible)
{
#ifdef QUORLIN_ACTIVEQT
    if (connection_)
        connection_->application->setProperty("visible", visible);
#else
    (void)visible;
#endif
}

bool WordProcessor::open(const Text& file, bool confirm_conversions)
{
#ifdef QUORLIN_ACTIVEQT
    if (!connection_)
        return false;
    // Owned by the application object, released with it.
    QAxObject* documents = connection_->application->querySubObject("documents");
    if (!documents)
        return false;
    documents->dynamicCall("open(const QVariant&, const QVariant&)", from_gbk(file.bytes()), confirm_conversions);
    return true;
#else
    (void)file;
    (void)confirm_conversions;
    return false;
#endif
}

void WordProcessor::release()
{
#ifdef QUORLIN_ACTIVEQT
    // The application stays with the user, in the program's keeping so that it can be closed.
    if (connection_)
        owner_.state_->applications.push_back(std::move(connection_->application));
#endif
    connection_.reset();
}

}  // namespace platform

#endif
