// A DBParm line of 64 KiB to 1 MiB on its road from quorlin.ini to the database error window:
// the profile reader, the masking, the report's re-flow for printing and the window showing the
// report, beside the time of merely reading the same file, so that a growth faster than the
// input's shows as a ratio that rises with the size. Run: QT_QPA_PLATFORM=offscreen bin/bench_profile
#include "dberror/dbparm_mask.h"
#include "dberror/err_struct.h"
#include "dberror/f_block_text.h"
#include "dberror/w_db_error.h"
#include "platform/core/profile.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

double ms(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Lines a reader and a mask must walk in full: no value ends, separators everywhere.
std::string dbparm_of(std::size_t bytes, int shape)
{
    std::string s = "ConnectString='DRIVER={PostgreSQL Unicode};";
    const char* piece = shape == 0 ? "a" : shape == 1 ? "pwd pwd=" : shape == 2 ? "[=]\xb0\xa1 " : ";PWD={x";
    while (s.size() < bytes)
        s += piece;
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorlin-bench-profile";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    const char* shapes[] = {"letters", "pwd keys", "brackets/GBK", "braced PWD"};
    std::printf("%-13s %9s %10s %10s %10s %10s %10s\n", "line", "bytes", "read ms", "profile ms", "mask ms", "block ms",
                "window ms");
    for (int shape = 0; shape < 4; ++shape) {
        for (std::size_t bytes : {std::size_t{64} << 10, std::size_t{256} << 10, std::size_t{1} << 20}) {
            const std::string dbparm = dbparm_of(bytes, shape);
            std::ofstream("quorlin.ini", std::ios::binary)
                << "[DataBase]\r\nservername=db\r\ndbparm=" << dbparm << "\r\nlogid=x\r\n";
            std::string copy;
            const double read = ms([&] {
                std::ifstream in("quorlin.ini", std::ios::binary);
                std::ostringstream all;
                all << in.rdbuf();
                copy = all.str();
            });
            platform::Text value;
            const double profile = ms([&] {
                value = platform::profile_string(platform::Text("quorlin.ini"), platform::Text("DataBase"),
                                                 platform::Text("logid"), platform::Text(""));
            });
            std::string masked;
            const double mask = ms([&] { masked = mask_dbparm_passwords(dbparm); });
            std::string block;
            const double blocked = ms([&] { block = f_block_text(masked, 60); });
            err_struct report;
            report.win_title = platform::Text("bench");
            report.err_text = platform::Text(masked);
            const double window = ms([&] {
                w_db_error shown(report);
                shown.show();
                QApplication::processEvents();
            });
            std::printf("%-13s %9zu %10.2f %10.2f %10.2f %10.2f %10.2f\n", shapes[shape], dbparm.size(), read, profile,
                        mask, blocked, window);
        }
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
