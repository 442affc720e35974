#pragma once
// The splash window: application title, version and hospital, shown during the login. It has
// no buttons, reacts to nothing and never closes itself.

#include "app/mr.h"
#include "platform/widgets/kept_label_paint.h"

#include <QWidget>

class w_cover : public QWidget {
    Q_OBJECT
public:
    // The opening handling runs here: the texts from `appinfo`, then centring on the screen
    // (the designed place 343, 328 stays when the screen's size cannot be read).
    explicit w_cover(const appinfo_struct& appinfo);
    // Keeps the texts' pictures for the next start when they were drawn afresh.
    ~w_cover() override;

    // The texts paint pictures of themselves kept from an earlier run: their four font styles
    // would otherwise each load a face at every start before the login can show.
    const platform::KeptLabelPaint& kept_paint() const { return kept_paint_; }

protected:
    void paintEvent(QPaintEvent* event) override;  // the etched double frame

private:
    platform::KeptLabelPaint kept_paint_;
};
