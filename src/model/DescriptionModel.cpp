/*
 * Reads one description document into ten item lists, one per name in describedModules() and in
 * that order: the singleton reads the resource folder's "File/" copy under the translated name,
 * and the public constructor reads any file. Items point into root, which is declared before items
 * and so outlives them. getItems finds a list by the same name lookup that load uses.
 */
#include "DescriptionModel.h"

#include "ConstVar.h"
#include "../controls/ViewHelpers.h"

#include <cstdio>

// Only getInstance sets this, so the destructor clears it only when this object is the singleton.
DescriptionModel* DescriptionModel::instance = nullptr;

DescriptionItem::DescriptionItem (juce::XmlElement* e, const juce::String& moduleName)
    : name (e->getStringAttribute ("Name")),
      description (e->getStringAttribute ("description")),
      module (moduleName),
      id (e->getIntAttribute ("ID", 0)),
      element (e)
{
    getProperties().set (PARAM_ID, id);
}

const juce::StringArray& DescriptionModel::describedModules()
{
    static const juce::StringArray names { "FX1", "FX2", "AMP", "NR", "RVB", "DLY", "MOD", "EQ", "CAB", "VOL" };
    return names;
}

juce::String DescriptionModel::descriptionFileName()
{
    // With no mapping for the key, translate gives back the text itself.
    return juce::translate ("description.xml");
}

DescriptionModel::DescriptionModel()
{
    load (juce::File (getResourcePath() + "File/" + descriptionFileName()));
}

DescriptionModel::DescriptionModel (const juce::File& file)
{
    load (file);
}

DescriptionModel::~DescriptionModel()
{
    if (instance == this)
        instance = nullptr;
}

DescriptionModel* DescriptionModel::getInstance()
{
    if (instance == nullptr)
        instance = new DescriptionModel();
    return instance;
}

void DescriptionModel::load (const juce::File& file)
{
    juce::String fault;
    root = parseCheckedXmlFile (file, &fault);

    // Nothing else reads the descriptions, so a missing or broken file leaves the lists empty
    // and is traced rather than stopping the program.
    auto* modules = root != nullptr ? root->getChildByName ("Modules") : nullptr;
    if (modules == nullptr)
    {
        std::printf ("description file missing or without Modules%s: %s\n",
                     fault.isEmpty() ? "" : (" (the text " + fault + ")").toRawUTF8(), file.getFullPathName().toRawUTF8());
        return;
    }

    const auto& names = describedModules();
    for (auto* moduleElement : modules->getChildIterator())
    {
        const auto moduleName = moduleElement->getStringAttribute ("Name");
        // A name outside the ten is skipped with all its items; a name met twice appends to the
        // same list.
        const int list = names.indexOf (moduleName);
        if (list < 0)
            continue;

        for (auto* itemElement : moduleElement->getChildIterator())
            items[list].add (new DescriptionItem (itemElement, moduleName));
    }
    // Set once Modules is found, even when it held no known module.
    loaded = true;
}

const juce::OwnedArray<DescriptionItem>* DescriptionModel::getItems (const juce::String& moduleName) const
{
    const int list = describedModules().indexOf (moduleName);
    return list < 0 ? nullptr : &items[list];
}
