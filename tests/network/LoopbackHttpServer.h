#pragma once

// Moved to tests/support; this path stays for the speed-test benchmark, which
// includes it by its old place.
#include "../support/LoopbackHttpServer.h"
