// bench_find: type-to-find on a patient list of 5,000 beds, each patient's name a different one
// (the worst case for the readings' cache). Prints, as medians of several runs:
//   - making the transliterator (the program makes it once, on a thread of its own);
//   - building the index of a fill: names never read before, and the same names again (a refill);
//   - one key press: a search that finds nothing (a scan of every row) and one that finds a row.
//   bench_find [BEDS]
#include "platform/core/find_index.h"
#include "platform/core/pinyin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F>
double ms(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Distinct names: surname, then one or two given characters.
std::vector<QString> names(int count, int offset)
{
    static const QString surnames = QStringLiteral(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何林高罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤单解");
    static const QString given =
        QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀英华平建国庆玉兰桂文辉力刚宇浩然子轩梓涵欣怡晨阳");
    std::vector<QString> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = offset; static_cast<int>(out.size()) < count; ++i) {
        const int s = i % surnames.size();
        const int a = (i / surnames.size()) % given.size();
        const int b = (i / surnames.size() / given.size()) % (given.size() + 1);
        QString name = surnames.mid(s, 1) + given.mid(a, 1);
        if (b > 0)
            name += given.mid(b - 1, 1);
        out.push_back(name);
    }
    return out;
}

platform::FindIndex build(platform::Pinyin& pinyin, const std::vector<QString>& list)
{
    std::vector<platform::FindEntry> entries;
    entries.reserve(list.size());
    long bed = 0;
    for (const QString& name : list)
        entries.push_back({std::to_string(++bed % 60 + 1), pinyin.syllables(name)});
    return platform::FindIndex(std::move(entries));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int beds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    constexpr int runs = 5;

    // ICU keeps the rules it compiled for the rest of the process: only the first is the real cost.
    const double first_making = ms([&] { (void)platform::Pinyin().available(); });
    std::vector<double> making, cold, warm, miss, hit;
    for (int run = 0; run < runs; ++run) {
        making.push_back(ms([&] { (void)platform::Pinyin().available(); }));
        platform::Pinyin pinyin;
        const std::vector<QString> list = names(beds, run * beds);
        platform::FindIndex index;
        cold.push_back(ms([&] { index = build(pinyin, list); }));
        warm.push_back(ms([&] { index = build(pinyin, list); }));
        long found = 0;
        miss.push_back(ms([&] { found += index.find("qqqqq", 1); }));
        hit.push_back(ms([&] { found += index.find("xie", 1); }));
        if (found < 0)
            return 1;
    }
    std::printf("type-to-find, %d beds with distinct names (median of %d runs)\n", beds, runs);
    std::printf("  transliterator made, first in the process     %8.1f ms (on its own thread, off the start-up path)\n",
                first_making);
    std::printf("  transliterator made again                     %8.1f ms\n", median(making));
    std::printf("  index of a fill, names new                    %8.1f ms\n", median(cold));
    std::printf("  index of a refill, names read before          %8.2f ms\n", median(warm));
    std::printf("  key press, no row found (every row scanned)   %8.3f ms\n", median(miss));
    std::printf("  key press, a row found                        %8.3f ms\n", median(hit));
    return 0;
}
