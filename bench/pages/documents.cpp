/*
 * Builds two RTF documents in memory, one a fixed literal in pure ASCII and the other generated
 * page by page with a ten-row table on each.
 */
#include "documents.h"

namespace pages_bench {

QByteArray one_page()
{
    return "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0\\fs24 "
           "\\u20837?\\u38498?\\u35760?\\u24405? 23000001\\par \\u35786?\\u26029?: \\u30133?\\u27668?\\par}";
}

QByteArray thirty_pages()
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int page = 1; page <= 30; ++page) {
        rtf += "Page " + QByteArray::number(page) + ". ";
        for (int row = 0; row < 10; ++row)
            rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\intbl r" + QByteArray::number(row) +
                   "\\cell b\\cell c\\cell\\row";
        // Pages 1 to 29 end in a page break; page 30 closes the group opened at the start.
        rtf += page < 30 ? "\\pard\\page " : "\\pard}";
    }
    return rtf;
}

}  // namespace pages_bench
