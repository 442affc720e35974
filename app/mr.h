#pragma once
// The application object's chief header, for start-up and the splash window. Its globals and
// the vantor functions live in globals/ (target quorlin_globals), below every subsystem that
// reads them; those subsystems include globals/mr.h directly and never reach into app/.
#include "globals/mr.h"
