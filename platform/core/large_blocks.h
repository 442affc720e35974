#pragma once
// Large blocks of memory come from the system and go back to it when freed.
//
// The C library's allocator otherwise raises the size it maps from the system to the largest
// block freed so far: after one large list has been fetched and freed (the driver's copy of the
// result, the growing cell arrays), every later block up to that size comes from the heap and
// stays there when freed, megabytes resident for nothing. A fixed threshold keeps them apart.
// Where the C library is not glibc, nothing changes.

namespace platform {

void give_back_large_blocks();

}  // namespace platform
