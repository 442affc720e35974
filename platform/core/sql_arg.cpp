/*
 * Tests the argument's alternatives in turn, so that only the double is left for the last line,
 * and keeps NULL typed as a string.
 */
#include "platform/core/sql_arg.h"

#include "platform/core/gbk.h"

namespace platform {

QVariant bound_value(const SqlArg& arg)
{
    if (const Text* text = std::get_if<Text>(&arg))
        return text->is_null() ? QVariant(QMetaType::fromType<QString>()) : QVariant(to_qstring(*text));
    if (const long long* whole = std::get_if<long long>(&arg))
        return QVariant(static_cast<qlonglong>(*whole));
    return QVariant(std::get<double>(arg));
}

}  // namespace platform
