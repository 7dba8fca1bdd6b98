#pragma once

#include "import/CloneBlock.h"
#include "model/Records.h"

#include <juce_core/juce_core.h>

/** The upload record of a clone for the slot (0 to 9): the name's low bytes, the 4744-byte
    upload form followed by zeros as the 8192 data bytes, and their byte sum. */
CloneDataRecord makeCloneDataRecord (int slot, const juce::String& name, const CloneBlock& uploadForm);
