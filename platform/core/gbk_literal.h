#pragma once
// The system's own texts are written in the sources as UTF-16 literals and used as GBK bytes.

#include "platform/core/gbk.h"
#include "platform/core/text.h"

#include <QStringView>

namespace platform {

inline Text gbk_text(QStringView text)
{
    return Text(to_gbk(text));
}

}  // namespace platform
