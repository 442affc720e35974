/*
 * Turns a database outage into a Chinese message box; the installed callback composes the text
 * when the outage is reported, using the transaction's time limit at that moment.
 */
#include "browser/outage_notice.h"

#include "platform/core/gbk_literal.h"
#include "platform/widgets/message_box.h"

#include <string>

using platform::Text;

Text outage_notice_text(platform::Outage outage, int query_timeout_seconds)
{
    if (outage == platform::Outage::timed_out)
        return platform::gbk_text(u"数据库在") + Text(std::to_string(query_timeout_seconds)) +
               platform::gbk_text(
                   u"秒内没有应答，本次操作已中止，列表和病人信息暂不显示。"
                   u"请稍后再操作一次；如仍无应答，请联系信息科。");
    return platform::gbk_text(
        u"数据库连接中断，本次操作未能读取数据，列表和病人信息暂不显示。"
        u"请检查网络或联系信息科；数据库恢复后再操作一次即可，无需重新启动程序。");
}

void install_outage_notice(platform::Transaction& transaction)
{
    // The callback refers to the transaction that holds it, so the transaction must stay at its
    // address while this is set.
    transaction.on_outage = [&transaction](platform::Outage outage) {
        platform::message_box(platform::gbk_text(u"病历阅读"), outage_notice_text(outage, transaction.QueryTimeout),
                              platform::MessageIcon::exclamation);
    };
}
