#pragma once

// The clone load window lives beside the IR one, both made from one template.
#include "views/import/LoadIRWindow.h"
