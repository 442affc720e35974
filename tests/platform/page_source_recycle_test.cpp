// When the page-drawing helper is replaced by a fresh one: after its number of documents, and once
// it has grown beyond its memory bound, before its next document; never in the middle of one. With
// the stand-in helper (tests/support/fake_pages.cpp), which grows as told with every document.
#include "platform/widgets/page_source.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct recycle_case {
    const char* name;
    int recycle_after;
    long bound_mb;
    long grow_mb;  // how much the stand-in grows with each new document
    std::vector<int> documents;  // the helper's count after each request (a page of each in turn)
};

}  // namespace

TEST(page_source, a_helper_is_replaced_after_its_documents_or_beyond_its_memory_bound)
{
    const std::vector<recycle_case> cases = {
        {"neither bound reached", 100, 4096, 0, {1, 2, 2, 3}},
        {"after two documents", 2, 4096, 0, {1, 2, 2, 1}},
        // The stand-in's own size is far below 96 MiB: only what a document left brings it about.
        {"grown past its memory", 100, 96, 128, {1, 1, 1, 1}},
        {"growing, past it after the second", 100, 150, 100, {1, 2, 2, 1}},
    };
    for (const recycle_case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const auto document = [&](const char* name) {
            QFile file(root.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("Q record");
            return QFile::encodeName(file.fileName());
        };
        // Two pages of the second document: a helper is never replaced between them.
        const QByteArray files[] = {document("one"), document("two"), document("two"), document("three")};
        qputenv("FAKE_PAGES_GROW_MB", QByteArray::number(qlonglong(c.grow_mb)));
        platform::PageSource::Settings settings;
        settings.helper = QStringLiteral(QUORLIN_FAKE_PAGES);
        settings.recycle_after = c.recycle_after;
        settings.recycle_above_kb = c.bound_mb * 1024;
        platform::PageSource source(root.filePath(QStringLiteral("pages")), settings);
        QSignalSpy pages(&source, &platform::PageSource::page_ready);
        std::vector<int> counts;
        for (unsigned i = 0; i < 4; ++i) {
            source.request(i + 1, files[i], i == 2 ? 1 : 0, 100, 1000);
            ASSERT_TRUE(pages.wait(20000)) << "request " << i + 1;
            EXPECT_EQ(pages.last().at(0).toUInt(), i + 1);
            counts.push_back(source.documents());
        }
        EXPECT_EQ(counts, c.documents);
        EXPECT_GT(source.resident_kb(), 0);
        qunsetenv("FAKE_PAGES_GROW_MB");
    }
}
