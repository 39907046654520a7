/*
 * Starts no thread, so `wait` finds nothing to join and returns at once.
 */
#include "platform/FontWarmUp.h"

FontWarmUp::FontWarmUp() = default;
