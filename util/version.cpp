#include "util/version.h"

const char orvalis_version[] = ORVALIS_VERSION;
