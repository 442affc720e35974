#pragma once
// The application object's chief header. Its globals and the vantor functions live in
// app/globals/ (target quorlin_globals), below every subsystem that reads them.
#include "app/globals/mr.h"
