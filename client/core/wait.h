#pragma once

// The wait helper lives in shared/ so that the installer's closing screen uses the same one.
#include "shared/wait.h"
