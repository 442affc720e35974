#pragma once
// Labels that look the same at every start (fixed texts in fixed fonts) paint a picture of
// themselves kept from an earlier run. A font's first paint in a process loads its face and
// draws each glyph afresh, millions of instructions per style; a kept picture costs a small read.
//
// A picture belongs to one label by everything its paint depends on (name, text, font,
// alignment, frame, margins, size, colours, the screen's scale), and the whole file to the run by
// `run_key` (the caller's version), Qt's version, the platform, the style and the font families
// installed. A label whose picture is missing or does not match paints itself as usual; `keep()`
// then draws those labels once more into pictures and writes the file anew. A damaged or foreign
// file counts as missing. The file is written whole or not at all, in the user's own folder.
//
// Only labels that fill their own background are watched: their picture covers them whole.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QLabel;

namespace platform {

struct KeptPicture;

class KeptLabelPaint : public QObject {
public:
    // `folder`: a private folder of the user's (made when missing), `name`: the file in it.
    KeptLabelPaint(QString folder, QString name, QString run_key);
    ~KeptLabelPaint() override;

    void watch(QLabel* label);
    // Whether `label`'s last paint was its kept picture.
    bool painted_from_picture(const QLabel* label) const;
    // Writes the file when a watched label painted itself since it was read. False when it
    // could not be written (the labels are unaffected).
    bool keep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watched {
        QPointer<QLabel> label;
        enum { unpainted, from_picture, by_itself } last_paint = unpainted;
    };
    Watched* find(const QObject* label);
    const KeptPicture* picture_for(const QString& key) const;
    QString full_run_key() const;

    QString folder_;
    QString name_;
    QString run_key_;
    QByteArray bytes_;  // the file as read; the pictures' pixels point into it
    std::vector<KeptPicture> pictures_;
    bool read_ = false;
    std::vector<Watched> watched_;
    bool grabbing_ = false;
};

// What a label's paint depends on, as one text.
QString label_paint_key(const QLabel& label);

}  // namespace platform
