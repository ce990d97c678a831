#include "music/driver.h"
#include <cstring>

// Until the driver lands the stream is kept silent.
void mix_newhand(void *, uint8_t *stream, int len) { std::memset(stream, 0, (size_t)len); }
