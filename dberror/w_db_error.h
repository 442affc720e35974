#pragma once
// The database error window: the report in a read-only scrolling box, "确定" to close, "打印" to
// print it re-flowed to 60 bytes a line.

#include "dberror/err_struct.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class w_db_error : public QDialog {
    Q_OBJECT
public:
    explicit w_db_error(const err_struct& err_message, QWidget* parent = nullptr);

    // The print button's handling: header line, a blank line and the re-flowed report.
    void print_report();

    // The report as the window holds it (GBK bytes).
    const platform::Text& report() const { return err_text_; }

private:
    platform::Text err_text_;
    QPlainTextEdit* mle_message_;
    QPushButton* cb_ok_;
    QPushButton* cb_print_;
};
