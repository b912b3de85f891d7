#pragma once

// The catalogue moved down to the shared layer, where the friends chat reads it too.
#include "shared/chat/chat_template.h"
