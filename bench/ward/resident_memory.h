#pragma once
// What a process holds resident, by kind, from /proc/self/smaps: its heap (and other anonymous
// memory), font files, Qt, the database and network libraries, ICU, the program itself, other
// libraries and other files; each font file with the number of times it is mapped.

#include <string>

// Resident memory of this process in KiB (VmRSS).
long resident_kib();

// One line: "heap 31200, fonts 5120 (wqy-microhei.ttc x1 5100), Qt 9800, …" (KiB).
std::string resident_breakdown();
