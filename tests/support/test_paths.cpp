// Keeps the support library non-empty even before other helpers land here.
#include "test_paths.h"
