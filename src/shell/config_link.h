// The configuration as the shell uses it: the Settings record, the font description, the dirty
// flags, loading, defaults and saving, and the paths of the program's files.
#pragma once

#include "config/config.h"
#include "config/paths.h"
