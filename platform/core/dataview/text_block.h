#pragma once
// The text of a retrieval's cells, held together: a few large chunks instead of one heap string
// per cell, released as a whole when the store is filled again. A text added never moves, so
// the cells refer straight into it (CellText).

#include "platform/core/dataview/cell.h"

#include <QByteArrayView>
#include <QStringView>
#include <memory>
#include <vector>

namespace platform::dataview {

class TextBlock {
public:
    TextBlock() = default;
    TextBlock(TextBlock&&) noexcept = default;
    TextBlock& operator=(TextBlock&&) noexcept = default;
    TextBlock(const TextBlock&) = delete;  // cells would refer into the other block
    TextBlock& operator=(const TextBlock&) = delete;

    // A copy of `text` in the block; valid until clear() or the block's end.
    CellText add(QStringView text);
    // UTF-8 text converted into the block (once, straight into its place).
    CellText add_utf8(QByteArrayView bytes);
    void clear();

private:
    char16_t* room(qsizetype n);  // n characters at the end of the last chunk
    std::vector<std::unique_ptr<char16_t[]>> chunks_;
    qsizetype used_ = 0;  // in the last chunk
    qsizetype capacity_ = 0;  // of the last chunk
};

}  // namespace platform::dataview
