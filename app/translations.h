#pragma once
// Qt's own texts in Chinese: the buttons of message boxes say "确定".

class QCoreApplication;

// Loads qtbase_zh_CN from Qt's translations folder; false when it is not installed.
bool load_qt_translations(QCoreApplication& app);
