// The device API as the program sees it: include this one header.
#pragma once

#include "platform/aygshell.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "platform/wcrt.h"
#include "platform/winuser.h"
