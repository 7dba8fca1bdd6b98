/*
 * Keeps the component's non-owning listener list: adding skips null and duplicates, and
 * destruction only empties the list.
 */
#include "controls/ParentComponet.h"

ParentComponet::~ParentComponet()
{
    dataListeners.clear();
}

void ParentComponet::addDataListener (DataListener* listener)
{
    if (listener != nullptr)
        dataListeners.addIfNotAlreadyThere (listener);
}

void ParentComponet::removeDataListener (DataListener* listener)
{
    dataListeners.removeFirstMatchingValue (listener);
}
