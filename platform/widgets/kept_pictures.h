#pragma once
// Pictures kept in one file between runs, each under the key of what it shows, the whole file
// under the key of the run that may use it (kept_label_paint.h keeps labels' paint so). The file
// is read back only when it is whole and ours: its mark, every length, every size and a checksum
// of all of it must hold, and its run key must be the reader's; otherwise it counts as absent.
//
// A picture read back shares the file's bytes (no copy); keep the bytes as long as its image.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

struct KeptPicture {
    QString key;
    QImage image;  // 32 bits a pixel, premultiplied; its device pixel ratio kept too
};

QByteArray kept_pictures_bytes(const QString& run_key, const std::vector<KeptPicture>& pictures);

// The pictures of `bytes` when they were written under `run_key` and are undamaged.
std::optional<std::vector<KeptPicture>> read_kept_pictures(const QByteArray& bytes, const QString& run_key);

}  // namespace platform
