#pragma once
// The reading benches' two documents: a one-page record in Chinese and a 30-page one with tables
// (RTF, as the word processor and the page helper both read it).

#include <QByteArray>

namespace pages_bench {

QByteArray one_page();
QByteArray thirty_pages();

}  // namespace pages_bench
