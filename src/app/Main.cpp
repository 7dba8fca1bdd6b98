// The editor's entry point.
#include "app/TavikApplication.h"

START_JUCE_APPLICATION (TavikApplication)
