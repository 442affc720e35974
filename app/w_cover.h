#pragma once
// The splash window: application title, version and hospital, shown during the login. It has
// no buttons, reacts to nothing and never closes itself.

#include "app/mr.h"

#include <QWidget>

class w_cover : public QWidget {
    Q_OBJECT
public:
    // The opening handling runs here: the texts from `appinfo`, then centring on the screen
    // (the designed place 343, 328 stays when the screen's size cannot be read).
    explicit w_cover(const appinfo_struct& appinfo);

protected:
    void paintEvent(QPaintEvent* event) override;  // the etched double frame
};
