// Checks the resource folder's description files and patch template against the algorithm
// catalogue, reading the XML files directly.

#include "model/ConstVar.h"
#include "model/DescriptionModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Resolves a name inside the source tree's resource folder, so the tests read the checked-in data
// files and not an installed copy; KORVALIN_SOURCE_DIR has to be defined when this compiles.
juce::File dataFile (const juce::String& name)
{
    return juce::File (KORVALIN_SOURCE_DIR).getChildFile ("resources/Resource/Korvalin II/File").getChildFile (name);
}

/** The catalogue's named algorithms: module name -> code -> algorithm element. */
struct Catalogue
{
    // Owns the parsed tree, and the raw pointers in named point into it, so they are valid only
    // while root is kept.
    std::unique_ptr<juce::XmlElement> root;
    // Algorithms with an empty Name are never entered, so unnamed slot entries cannot satisfy a
    // lookup; when a module lists one Code twice, the later element overwrites the earlier.
    std::map<juce::String, std::map<int, juce::XmlElement*>> named;

    // Returns false only when algorithm.xml does not parse. Modules and algorithms are taken from
    // the first two child levels, whatever their tag names.
    bool load()
    {
        root = juce::parseXML (dataFile ("algorithm.xml"));
        if (root == nullptr)
            return false;
        for (auto* module : root->getChildIterator())
            for (auto* algorithm : module->getChildIterator())
                if (algorithm->getStringAttribute ("Name").isNotEmpty())
                    named[module->getStringAttribute ("Name")][algorithm->getIntAttribute ("Code")] = algorithm;
        return true;
    }
};

// Declares the catalogue in the calling test and skips the test when the file is absent.
// GTEST_SKIP returns from the test, so the ASSERT on load runs only for a file that exists, and
// fails the test when that file does not parse.
#define LOAD_CATALOGUE_OR_SKIP(catalogue)                                                        \
    Catalogue catalogue;                                                                         \
    if (! dataFile ("algorithm.xml").existsAsFile())                                             \
        GTEST_SKIP() << "algorithm.xml is not in the resource folder yet";                       \
    ASSERT_TRUE (catalogue.load())

// The two language versions; the first test compares index 0 with index 1.
const char* const descriptionFiles[] = { "description.xml", "description_en.xml" };
} // namespace

TEST (DescriptionFiles, EveryDescribedModuleHasItemsInBothLanguages)
{
    // counts[f] maps each described module to its item count in descriptionFiles[f].
    std::map<juce::String, int> counts[2];
    for (int f = 0; f < 2; ++f)
    {
        const DescriptionModel model (dataFile (descriptionFiles[f]));
        ASSERT_TRUE (model.isLoaded()) << descriptionFiles[f];
        for (auto& name : DescriptionModel::describedModules())
        {
            // The list is used without a null check, so the model must return a list for every
            // described module, even one the file lacks.
            counts[f][name] = model.getItems (name)->size();
            EXPECT_GT (counts[f][name], 0) << descriptionFiles[f] << " " << name;
            for (auto* item : *model.getItems (name))
                EXPECT_TRUE (item->name.isNotEmpty() && item->description.isNotEmpty()) << name << " " << item->id;
        }
    }
    // Comparing whole maps needs equal counts per module: 12 FX1 items in one language and 11 in
    // the other fails here.
    EXPECT_EQ (counts[0], counts[1]);
}

TEST (DescriptionFiles, MatchTheCatalogueAlgorithmForAlgorithm)
{
    LOAD_CATALOGUE_OR_SKIP (catalogue);

    for (auto* file : descriptionFiles)
    {
        const DescriptionModel model (dataFile (file));
        for (auto& module : DescriptionModel::describedModules())
        {
            // operator[] inserts an empty map for a module the catalogue lacks, which the next
            // assertion reports.
            const auto& algorithms = catalogue.named[module];
            ASSERT_FALSE (algorithms.empty()) << module;

            std::set<int> described;
            for (auto* item : *model.getItems (module))
            {
                // insert's second member is false when this ID was already described in the
                // module.
                EXPECT_TRUE (described.insert (item->id).second) << file << " " << module << ": ID twice " << item->id;
                auto found = algorithms.find (item->id);
                // ASSERT ends the test at the first unknown ID, because found could not be
                // dereferenced after it.
                ASSERT_NE (found, algorithms.end()) << file << " " << module << ": no algorithm " << item->id << " " << item->name;
                EXPECT_EQ (item->name, found->second->getStringAttribute ("Name")) << file << " " << module;
            }
            // The reverse direction: each named algorithm must be described exactly once, so both
            // ID sets end up equal.
            for (auto& [code, element] : algorithms)
                EXPECT_EQ (described.count (code), 1u) << file << " " << module << " lacks " << element->getStringAttribute ("Name");
        }
    }
}

TEST (PresetTemplate, FactoryPatchUsesValidCatalogueEntries)
{
    LOAD_CATALOGUE_OR_SKIP (catalogue);

    const auto document = juce::parseXML (dataFile ("preset.xml"));
    ASSERT_NE (document, nullptr);
    auto* presets = document->getChildByName ("Presets");
    ASSERT_NE (presets, nullptr);

    // Only the first entry of type "Factory Preset" is used, and its first child element is taken
    // as the patch.
    juce::XmlElement* patch = nullptr;
    for (auto* entry : presets->getChildIterator())
        if (entry->getStringAttribute ("TypeName") == "Factory Preset" && patch == nullptr)
            patch = entry->getFirstChildElement();
    ASSERT_NE (patch, nullptr);
    EXPECT_LE (patch->getStringAttribute ("Name").length(), 16);

    std::set<juce::String> seen;
    for (auto* module : patch->getChildIterator())
    {
        const auto name = module->getStringAttribute ("Module");
        // indexOfModuleName gives a negative value for a name outside the known modules.
        ASSERT_GE (indexOfModuleName (name), 0) << name;
        EXPECT_TRUE (seen.insert (name).second) << name << " twice";

        const int code = module->getIntAttribute ("code");
        auto found = catalogue.named[name].find (code);
        ASSERT_NE (found, catalogue.named[name].end()) << name << ": code " << code << " not in the catalogue";

        // The parameters' IDs and values must be those of the algorithm's controls.
        std::map<int, juce::XmlElement*> controls;
        // Controls are keyed by ID; a later control with the same ID replaces the earlier one.
        for (auto* control : found->second->getChildIterator())
            controls[control->getIntAttribute ("ID")] = control;

        std::set<int> ids;
        for (auto* param : module->getChildIterator())
        {
            const int id = param->getIntAttribute ("ID");
            const double value = param->getDoubleAttribute ("value");
            EXPECT_TRUE (ids.insert (id).second) << name << " ID " << id << " twice";
            ASSERT_TRUE (controls.count (id)) << name << ": no control with ID " << id;

            auto* control = controls[id];
            const auto tag = control->getTagName();
            // Range by tag: Switch keeps 0..1; Combox runs from 0 to its item count minus 1 (three
            // items give 0..2); other tags take Dmin/Dmax, defaulting to 0..100, and all but
            // TextEditor let Min/Max override those.
            double lo = 0.0, hi = 1.0;
            if (tag == "Combox")
                hi = control->getNumChildElements() - 1;
            else if (tag != "Switch")
            {
                lo = control->getDoubleAttribute ("Dmin", 0.0);
                hi = control->getDoubleAttribute ("Dmax", 100.0);
                if (tag != "TextEditor")
                {
                    lo = control->getDoubleAttribute ("Min", lo);
                    hi = control->getDoubleAttribute ("Max", hi);
                }
            }
            // jmin and jmax accept reversed bounds, so Dmin 4 with Dmax -4 still admits 0.
            EXPECT_GE (value, juce::jmin (lo, hi)) << name << " " << param->getStringAttribute ("Name");
            EXPECT_LE (value, juce::jmax (lo, hi)) << name << " " << param->getStringAttribute ("Name");
        }
        // Since duplicate and unknown IDs already fail, equal sizes mean each control of the
        // algorithm has a parameter.
        EXPECT_EQ (ids.size(), controls.size()) << name << ": every parameter of the algorithm is given";
    }
    // Each module occurs once, so this count shows the patch covers all MODULE_COUNT modules.
    EXPECT_EQ ((int) seen.size(), MODULE_COUNT);
}
