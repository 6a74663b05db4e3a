#pragma once

// The scheduler lives with the platform services, so that controllers below
// the table (reactions, voice) can run on the same hand-steppable time.
#include "platform/beat_scheduler.h"
