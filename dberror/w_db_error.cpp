#include "dberror/w_db_error.h"

#include "dberror/f_block_text.h"
#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/units.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/print_job.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

namespace {

// The text as the box shows it: lines of at most a few thousand characters. The box wraps every
// line anyway, but lays out one line as a whole, in time that grows faster than its length: a
// DBParm of a megabyte on one line kept the window from opening for a minute.
QString shown_text(QString text)
{
    constexpr qsizetype longest = 2048;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString shown;
    shown.reserve(text.size() + text.size() / longest);
    qsizetype line_start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            line_start = i + 1;
        } else if (i - line_start >= longest && !text[i].isLowSurrogate()) {
            shown += QLatin1Char('\n');
            line_start = i;
        }
        shown += text[i];
    }
    return shown;
}

}  // namespace

w_db_error::w_db_error(const err_struct& err_message, QWidget* parent)
    : QDialog(parent), err_text_(err_message.err_text)
{
    setObjectName(QStringLiteral("w_db_error"));
    setWindowTitle(platform::from_gbk(err_message.win_title.bytes()));
    setModal(true);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, platform::qcolor(platform::silver));
    setPalette(background);
    // Shown at its designed place and size; the window is not centred.
    setGeometry(platform::unit_rect(654, 301, 1614, 1221));

    mle_message_ = new QPlainTextEdit(this);
    mle_message_->setObjectName(QStringLiteral("mle_message"));
    mle_message_->setGeometry(platform::unit_rect(51, 33, 1495, 909));
    mle_message_->setFont(platform::song_ti(9));
    mle_message_->setReadOnly(true);
    mle_message_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A long message in any language wraps, even without blanks, and scrolls: nothing is hidden
    // to the right.
    mle_message_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mle_message_->viewport()->setCursor(Qt::ArrowCursor);
    mle_message_->setFocusPolicy(Qt::ClickFocus);  // selectable, not a tab stop
    mle_message_->setPlainText(shown_text(platform::from_gbk(err_text_.bytes())));

    cb_ok_ = new QPushButton(QStringLiteral("确定"), this);
    cb_ok_->setObjectName(QStringLiteral("cb_ok"));
    cb_ok_->setGeometry(platform::unit_rect(343, 985, 247, 109));
    cb_ok_->setFont(platform::song_ti(12));
    cb_ok_->setDefault(true);

    cb_print_ = new QPushButton(QStringLiteral("打印"), this);
    cb_print_->setObjectName(QStringLiteral("cb_print"));
    cb_print_->setGeometry(platform::unit_rect(942, 981, 270, 109));
    cb_print_->setFont(platform::song_ti(12));

    setTabOrder(cb_ok_, cb_print_);
    cb_ok_->setFocus();

    connect(cb_ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cb_print_, &QPushButton::clicked, this, &w_db_error::print_report);
}

void w_db_error::print_report()
{
    const platform::Text title = platform::gbk_text(u"数据库错误");
    platform::PrintJob job(title);
    const std::string ls_err_msg = f_block_text(err_text_.bytes(), 60);
    // The date is taken before the time.
    const QString date = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    job.print(title + platform::Text("  - ") + platform::Text(platform::to_gbk(date)) + platform::Text(" - ") +
              platform::Text(platform::to_gbk(time)));
    job.print(platform::Text(" "));
    job.print(platform::Text(ls_err_msg));
    job.close();
    // Back to the default button, so that the next Enter closes the window, not prints again.
    cb_ok_->setFocus();
}
