/*
 * Builds a clone's upload record: the slot, the name's low bytes, the upload form copied into the
 * data bytes, and the sum of every data byte.
 */
#include "import/CloneUpload.h"

#include "import/IrSamples.h"

#include <cstring>

CloneDataRecord makeCloneDataRecord (int slot, const juce::String& name, const CloneBlock& uploadForm)
{
    CloneDataRecord r;
    r.slot = (uint16_t) slot;
    irfile::writeUploadName (r.name, name);
    std::memcpy (r.data, &uploadForm, (size_t) cloneUploadBytes);
    uint32_t sum = 0;
    for (auto byte : r.data)
        sum += byte;
    r.checksum = sum;
    return r;
}
