#include "platform/core/waiting.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<WaitShown> installed{nullptr};
}

void show_waits_with(WaitShown shown)
{
    installed = shown;
}

// The one that began the wait ends it, even if another is installed meanwhile.
Waiting::Waiting() : shown_(installed.load())
{
    if (shown_)
        shown_(true);
}

Waiting::~Waiting()
{
    if (shown_)
        shown_(false);
}

}  // namespace platform
