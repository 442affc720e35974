// Word through automation ("word.application"): made visible, the document opened without the
// format question. Without ActiveQt in the build no word processor can be reached.
#include "platform/word_processor.h"

#ifdef _WIN32

#include "platform/gbk.h"

#ifdef QUORLIN_ACTIVEQT
#include <QAxObject>
#endif

namespace platform {

struct WordProcessor::Instance {
#ifdef QUORLIN_ACTIVEQT
    QAxObject application;
#endif
};

WordProcessor::WordProcessor() = default;
WordProcessor::~WordProcessor() { release(); }

long WordProcessor::connect()
{
    release();
#ifdef QUORLIN_ACTIVEQT
    auto instance = std::make_unique<Instance>();
    if (!instance->application.setControl(QStringLiteral("word.application")))
        return -1;
    instance_ = std::move(instance);
    return 0;
#else
    return -1;
#endif
}

void WordProcessor::set_visible(bool visible)
{
#ifdef QUORLIN_ACTIVEQT
    if (instance_)
        instance_->application.setProperty("visible", visible);
#else
    (void)visible;
#endif
}

bool WordProcessor::open(const Text& file, bool confirm_conversions)
{
#ifdef QUORLIN_ACTIVEQT
    if (!instance_)
        return false;
    // Owned by the application object, released with it.
    QAxObject* documents = instance_->application.querySubObject("documents");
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
    if (instance_)
        instance_->application.clear();
#endif
    instance_.reset();
}

}  // namespace platform

#endif
