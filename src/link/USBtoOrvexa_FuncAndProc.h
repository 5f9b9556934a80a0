#pragma once

// The link routines, the box's commands and the system services.
#include "InterfaceLink.h"
#include "SystemServices.h"
