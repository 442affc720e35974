// quorlin-hospital: writes the hospital's test data as SQL for PostgreSQL and SQLite alike.
//   quorlin-hospital [--demo] [--beds N] [--now 'YYYY-MM-DD HH:MM:SS']
// Without --beds: the small seed of the tests. --beds 5000: the benchmarks' hospital. --demo:
// the demo's hospital (four departments, documents for most visits) in place of the small seed.
// --now fixes the load time (default: now, local time), which every date is relative to.
#include "hospital/seed/hospital_seed.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    seed::Options options;
    options.now = seed::local_now();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--beds" && i + 1 < argc) {
            char* end = nullptr;
            const long beds = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || beds < 0 || beds > 1000000) {
                std::fprintf(stderr, "quorlin-hospital: --beds wants a number from 0 to 1000000\n");
                return 2;
            }
            options.beds = static_cast<int>(beds);
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--now" && i + 1 < argc) {
            if (!seed::parse_date_time(argv[++i], options.now)) {
                std::fprintf(stderr, "quorlin-hospital: --now wants 'YYYY-MM-DD HH:MM:SS'\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: quorlin-hospital [--demo] [--beds N] [--now 'YYYY-MM-DD HH:MM:SS']\n");
            return 2;
        }
    }
    const std::string sql = seed::hospital_sql(options);
    return std::fwrite(sql.data(), 1, sql.size(), stdout) == sql.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
