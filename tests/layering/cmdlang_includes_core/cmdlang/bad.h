// The ground floor takes nothing of the floors above it.
#pragma once

#include "core/text.h"
