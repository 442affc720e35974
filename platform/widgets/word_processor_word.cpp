// Word through automation ("word.application"): made visible, the document opened without the
// format question. Each read connects to a new application; the program's instance keeps the
// applications it connected to with the documents it opened in each, so that closing its
// documents closes exactly those (without saving: they are read-only copies) and quits a Word only
// when nothing else is open in it: a document the user opened there, unsaved work included, stays.
// Without ActiveQt in the build no word processor can be reached.
#include "platform/widgets/word_processor.h"

#ifdef _WIN32

#include "platform/core/gbk.h"

#include <QDir>
#include <QStringList>
#include <vector>

#ifdef QUORLIN_ACTIVEQT
#include <QAxObject>
#endif

namespace platform {

#ifdef QUORLIN_ACTIVEQT
namespace {

// Word's WdSaveOptions: close without saving and without asking.
constexpr int do_not_save_changes = 0;

// An application and the documents the program opened in it (their full names, as Word gives them).
struct Opened {
    std::unique_ptr<QAxObject> application;
    QStringList documents;
};

void close_ours(const Opened& opened)
{
    QAxObject* documents = opened.application->querySubObject("Documents");
    if (!documents)
        return;
    // From the last one: closing a document renumbers those after it.
    for (int i = documents->property("Count").toInt(); i >= 1; --i) {
        QAxObject* document = documents->querySubObject("Item(const QVariant&)", i);
        if (document && opened.documents.contains(QDir::toNativeSeparators(document->property("FullName").toString()),
                                                  Qt::CaseInsensitive))
            document->dynamicCall("Close(const QVariant&)", do_not_save_changes);
    }
    // Quit(false) only where nothing of the user's is open.
    if (documents->property("Count").toInt() == 0)
        opened.application->dynamicCall("Quit(const QVariant&)", false);
}

}  // namespace
#endif

struct WordProcessorInstance::State {
#ifdef QUORLIN_ACTIVEQT
    std::vector<Opened> applications;
#endif
};

struct WordProcessor::Connection {
#ifdef QUORLIN_ACTIVEQT
    Opened opened{std::make_unique<QAxObject>(), {}};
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
    for (const Opened& opened : state_->applications)
        close_ours(opened);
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
    if (!connection->opened.application->setControl(QStringLiteral("word.application")))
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
        connection_->opened.application->setProperty("visible", visible);
#else
    (void)visible;
#endif
}

// Word's calls are those of its design alone; its window keeps the title Word gives it.
bool WordProcessor::open(const Text& file, bool confirm_conversions, const QString&)
{
#ifdef QUORLIN_ACTIVEQT
    if (!connection_)
        return false;
    // Owned by the application object, released with it.
    QAxObject* documents = connection_->opened.application->querySubObject("documents");
    if (!documents)
        return false;
    const QString name = QDir::toNativeSeparators(from_gbk(file.bytes()));
    documents->dynamicCall("open(const QVariant&, const QVariant&)", name, confirm_conversions);
    connection_->opened.documents.append(name);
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
    // The application stays with the user, in the program's keeping so that its documents can be
    // closed.
    if (connection_)
        owner_.state_->applications.push_back(std::move(connection_->opened));
#endif
    connection_.reset();
}

}  // namespace platform

#endif
