/*
 * Turns fetch codes, byte counts and no_document reasons into the Chinese texts the user reads.
 * The functions share no changing state, so they can be called in any order. Failed fetches go
 * through one table, where a further library code needs a row to get words of its own.
 */
#include "browser/read_words.h"

#include "transfer/vantor.h"

#include <QLocale>

namespace {

struct code_words {
    int code;
    const char16_t* meaning;
    const char16_t* advice;
};

// get_file's codes as the ward meets them.
constexpr code_words fetch_codes[] = {
    {VANTOR_ERR_TRANSFER, u"传输中断", u"病历传输中断，没有读完。\n请再读一次；多次中断请通知信息科。"},
    {VANTOR_ERR_CONNECT, u"病历服务器无法连接", u"病历服务器无法连接：服务器未开机，或网络不通。\n请通知信息科。"},
    {VANTOR_ERR_SERVER, u"病历服务器出错", u"病历服务器出错，没能读出这份病历。\n请通知信息科。"},
    {VANTOR_ERR_REFUSED, u"病历文件不存在", u"病历服务器上没有这份病历的文件。\n请通知病案室或信息科核对。"},
    {VANTOR_ERR_LOCAL_FILE, u"本机无法写入病历文件",
     u"本机无法写入病历文件（磁盘已满，或本机的病历文件夹不可用）。\n请通知信息科。"},
};

}  // namespace

read_words fetch_words(int code)
{
    // A code without a row falls through to general words that carry its number, so the result is
    // never empty.
    for (const code_words& c : fetch_codes) {
        if (c.code == code)
            return {QString::fromUtf16(c.meaning), QString::fromUtf16(c.advice)};
    }
    return {QStringLiteral("读取失败"), QStringLiteral("读取病历失败（代码 %1）。\n请通知信息科。").arg(code)};
}

QString shown_words()
{
    return QStringLiteral("病历已打开");
}

QString not_shown_words()
{
    return QStringLiteral("病历已取回，未能打开");
}

QString abandoned_words()
{
    return QStringLiteral("已取消读取");
}

QString waiting_words()
{
    return QStringLiteral("等待上次读取结束…");
}

QString receiving_words(qint64 bytes)
{
    const QLocale locale(QLocale::Chinese, QLocale::China);
    // Below 1024 * 1024 the exact count shows, so 1048575 is still given in bytes; 1048576 becomes
    // 1.0 MB and 1572864 becomes 1.5 MB.
    if (bytes < 1024 * 1024)
        return QStringLiteral("读取中 %1 字节").arg(locale.toString(bytes));
    return QStringLiteral("读取中 %1 MB").arg(locale.toString(static_cast<double>(bytes) / (1024 * 1024), 'f', 1));
}

read_words no_document_words(no_document why)
{
    switch (why) {
    case no_document::none_chosen:
        // Goes on to the last return, whose meaning is empty while its advice still asks the user
        // to choose a record.
        break;
    case no_document::patient_id_not_carried:
        return {QStringLiteral("病人号无法传送"),
                QStringLiteral("此病人的病人号含有本系统不能传送的字符，病历不能读取。\n请通知信息科。")};
    case no_document::visit_out_of_range:
        return {QStringLiteral("住院次数超出范围"),
                QStringLiteral("此病人的住院次数超出本系统的范围，病历不能读取。\n请通知信息科。")};
    case no_document::file_no_out_of_range:
        return {QStringLiteral("病历序号超出范围"),
                QStringLiteral("这份病历的序号超出本系统的范围，不能读取。\n请通知信息科。")};
    }
    return {QString(), QStringLiteral("请先选择要阅读的病历")};
}

QString fetch_failure_title()
{
    return QStringLiteral("读取病历失败");
}
