#pragma once
// An icon of picture files, one per size, read only when a size is first asked for. Decoding
// the large sizes costs millions of instructions at start-up on a platform that never shows a
// window icon (or shows it later); the sizes themselves are known without reading anything.

#include <QIcon>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

namespace platform {

QIcon lazy_icon(std::vector<std::pair<QString, QSize>> files);

}  // namespace platform
