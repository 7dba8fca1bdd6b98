/*
 * Holds the algorithm catalogue as one list of AlgorithmModel entries per module, in ModuleId
 * order, loaded from an XML file and answered by module name and code. getInstance builds the
 * process singleton, runs the language choice and loads the catalogue; createFromFile builds a
 * separate catalogue from another file and skips the language choice. A load first checks the raw
 * text, then parses it, then checks that the document ends with its root's end tag, and keeps the
 * outcome in loadResult for reportLoadFailure. Clone and user IR names are written into matching
 * entries and read back as info records, and the free functions at the end give the chain views'
 * counts and fallback names.
 */
#include "model/DataManager.h"

#include "controls/ViewHelpers.h"
#include "model/LanguageIndex.h"

#include <cstdio>


DataManager* DataManager::instance = nullptr;

namespace
{
// Function-local static, so the hook exists before any catalogue does; while it is empty the
// constructor uses applyLanguageChoice.
DataManager::LanguageStep& languageStep()
{
    static DataManager::LanguageStep step;
    return step;
}

// Lets getAlgorithms return a reference for a name that is not a module name.
const juce::OwnedArray<AlgorithmModel>& emptyList()
{
    static const juce::OwnedArray<AlgorithmModel> list;
    return list;
}

// The modules whose lists carry clone entries; the lookups search them in this order.
const char* const cloneModules[] = { "FX1", "FX2", "AMP" };
} // namespace

DataManager::DataManager (bool chooseLanguage)
{
    if (chooseLanguage)
    {
        std::printf ("init DataManager()\n");
        // An installed step takes over the whole language choice, including setting both language
        // indexes.
        if (auto& step = languageStep())
        {
            step (*this);
        }
        else
        {
            const auto choice = applyLanguageChoice (LicenseRule::readOnly);
            chosenLanguageIndex = choice.chosenLanguageIndex;
            languageIndex = choice.languageIndex;
        }
    }
}

DataManager::~DataManager()
{
    if (instance == this)
        instance = nullptr;
    for (auto& list : lists)
        list.clear();
    root.reset();
}

DataManager* DataManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new DataManager (true);
        // The instance is set before loading, and a failed load still returns it; callers learn of
        // the failure through reportLoadFailure.
        instance->loadAlgorithms();
    }
    return instance;
}

std::unique_ptr<DataManager> DataManager::createFromFile (const juce::File& file)
{
    std::unique_ptr<DataManager> catalogue (new DataManager (false));
    catalogue->loadAlgorithmsFrom (file);
    return catalogue;
}

bool DataManager::isJapaneseInUse()
{
    // False while no singleton exists, whatever a catalogue from createFromFile holds.
    return instance != nullptr && (instance->languageIndex == 2 || instance->chosenLanguageIndex == 2);
}

void DataManager::setLanguageStep (LanguageStep step)
{
    languageStep() = std::move (step);
}

namespace
{
/** The XML reader takes a document cut inside a closing tag as if that tag were whole; a
    complete document ends with its root's end tag, or is one empty element. */
bool endsWithItsRoot (const juce::String& text, const juce::XmlElement& root)
{
    // Example: "<Algos>…</Algos>\n" trims to a tail ending in '>', the last "</" leaves "Algos>",
    // and "Algos" matches the root tag; a text cut at "</Algos" has no final '>' and fails.
    const auto tail = text.trimEnd();
    if (! tail.endsWithChar ('>'))
        return false;
    // A self-closing ending counts only for a childless root with no end tag anywhere in the text.
    if (tail.endsWith ("/>") && root.getNumChildElements() == 0 && ! tail.contains ("</"))
        return true;
    const auto lastEnd = tail.fromLastOccurrenceOf ("</", false, false);
    return lastEnd.upToFirstOccurrenceOf (">", false, false).trim() == root.getTagName();
}
} // namespace

void DataManager::loadAlgorithms()
{
    loadAlgorithmsFrom (juce::File (getResourcePath() + "File/" + "algorithm.xml"));
}

const CatalogueLoadResult& DataManager::loadAlgorithmsFrom (const juce::File& file)
{
    // Waits for the lock when called from another thread.
    const juce::MessageManagerLock lock;

    // Cleared first, so a failed load leaves empty lists and an error that belongs to this call
    // alone.
    for (auto& list : lists)
        list.clear();
    root.reset();
    loadResult = {};

    if (! file.existsAsFile())
    {
        loadResult.error = "missing file " + file.getFullPathName();
        return loadResult;
    }

    const auto text = file.loadFileAsString();
    // The text is checked before XmlDocument sees it, since the framework's reader can fail to
    // finish on some texts.
    const auto fault = findXmlTextFault (text.toRawUTF8(), text.getNumBytesAsUTF8(), {});
    if (fault.isNotEmpty())
    {
        loadResult.error = "unreadable XML (the text " + fault + ") in " + file.getFullPathName();
        return loadResult;
    }
    juce::XmlDocument document (text);
    root = document.getDocumentElement();
    if (root == nullptr)
    {
        loadResult.error = "not well-formed XML (" + document.getLastParseError() + ") in " + file.getFullPathName();
        return loadResult;
    }
    if (! endsWithItsRoot (text, *root))
    {
        root.reset();
        loadResult.error = "cut short (the document does not end with its root element's end) in " + file.getFullPathName();
        return loadResult;
    }

    for (auto* moduleElement : root->getChildIterator())
    {
        // Module elements whose Name is none of the twelve module names are passed over without an
        // error.
        auto* list = listFor (moduleElement->getStringAttribute ("Name"));
        if (list == nullptr)
            continue;
        for (auto* algorithm : moduleElement->getChildIterator())
        {
            // An entry is added even when some of its controls were skipped; those skips are
            // collected in loadResult.
            auto* entry = list->add (new AlgorithmModel (*algorithm));
            loadResult.skipped.addArray (entry->getSkippedControls());
        }
    }
    loadResult.ok = true;
    return loadResult;
}

bool DataManager::reportLoadFailure() const
{
    if (loadResult.ok)
        return false;
    showAlertOneButton (TRANS ("Error"),
                        TRANS ("The algorithm file \"algorithm.xml\" is missing or damaged. The program will close.")
                            + "\n\n" + loadResult.error,
                        TRANS ("OK"));
    return true;
}

juce::OwnedArray<AlgorithmModel>* DataManager::listFor (const juce::String& moduleName)
{
    const auto id = indexOfModuleName (moduleName);
    return id >= 0 && id < MODULE_COUNT ? &lists[id] : nullptr;
}

const juce::OwnedArray<AlgorithmModel>& DataManager::getAlgorithms (const juce::String& moduleName) const
{
    const auto id = indexOfModuleName (moduleName);
    return id >= 0 && id < MODULE_COUNT ? lists[id] : emptyList();
}

AlgorithmModel* DataManager::firstWithCode (const juce::String& moduleName, int code) const
{
    for (auto* entry : getAlgorithms (moduleName))
        if (entry->code == code)
            return entry;
    return nullptr;
}

// "None" gives -1 and "OFF" gives -2; a code not found also gives -1, so only -2 is distinct. The
// first matching position wins.
int DataManager::indexOfCode (const juce::String& moduleName, int code) const
{
    if (moduleName == "None")
        return -1;
    if (moduleName == "OFF")
        return -2;
    const auto& list = getAlgorithms (moduleName);
    for (int i = 0; i < list.size(); ++i)
        if (list.getUnchecked (i)->code == code)
            return i;
    return -1;
}

// "None", an unknown module or a position outside the list all give code 0.
int DataManager::getCode (const juce::String& moduleName, int position) const
{
    if (moduleName == "None")
        return 0;
    const auto& list = getAlgorithms (moduleName);
    if (position < 0 || position >= list.size())
        return 0;
    return list.getUnchecked (position)->code;
}

juce::String DataManager::getNameForCode (int code) const
{
    for (auto* module : cloneModules)
    {
        const auto i = indexOfCode (module, code);
        if (i > 0)
            return getAlgorithms (module).getUnchecked (i)->name;
    }
    return {};
}

juce::String DataManager::getCabName (int code) const
{
    const auto i = indexOfCode ("CAB", code);
    return i > 0 ? getAlgorithms ("CAB").getUnchecked (i)->name : juce::String();
}

int DataManager::getCabCodeForAmp (int code) const
{
    // Every AMP entry is visited, so the last one with the code decides; -1 when none has it.
    int cab = -1;
    for (auto* entry : getAlgorithms ("AMP"))
        if (entry->code == code)
            cab = entry->cabCode;
    return cab;
}

void DataManager::setCloneName (int slot, const juce::String& name, juce::uint32 value, int state)
{
    // An empty name falls back to the slot's place within its group of five: slot 7 gives "Clone
    // 3".
    const auto shown = name.isNotEmpty() ? name : "Clone " + juce::String (slot % 5 + 1);
    auto apply = [&] (AlgorithmModel& entry)
    {
        entry.name = shown;
        entry.slotValue = value;
        entry.slotState = state;
    };
    const auto code = ConstVar::getInstance()->getCloneCodeBase() + slot;
    for (auto* module : cloneModules)
        for (auto* entry : getAlgorithms (module))
            if (entry->code == code)
                apply (*entry);
    // Slots 5 to 9 also rename the AMP entry whose code is five further on: slot 7 reaches the
    // clone code base plus 12.
    if (slot >= 5 && slot <= 9)
        for (auto* entry : getAlgorithms ("AMP"))
            if (entry->code == ConstVar::getInstance()->getCloneCodeBase() + 5 + slot)
                apply (*entry);
}

bool DataManager::renameUserItem (const juce::String& name, int code)
{
    bool renamed = false;
    for (auto* module : cloneModules)
        for (auto* entry : getAlgorithms (module))
            if (entry->code == code)
            {
                entry->name = name;
                // A rename sets the entry's slot state back to 1 in every clone module that has
                // the code.
                entry->slotState = 1;
                renamed = true;
            }
    return renamed;
}

namespace
{
UserIrInfoRecord makeInfoRecord (int code, const AlgorithmModel* entry)
{
    UserIrInfoRecord record;
    // The slot is the code's low 16 bits: 0x0A100003 gives 3. With no entry the record keeps state
    // 1, value 0 and a name that is not written.
    record.slot = (uint16_t) (code & 0xFFFF);
    record.state = 1;
    record.value = 0;
    if (entry != nullptr)
    {
        writeTextField (record.name, 16, entry->name);
        record.value = entry->slotValue;
        record.state = (uint16_t) entry->slotState;
    }
    return record;
}
} // namespace

UserIrInfoRecord DataManager::makeUserIrInfoRecord (int code) const
{
    return makeInfoRecord (code, firstWithCode ("CAB", code));
}

UserIrInfoRecord DataManager::makeSlotInfoRecord (int code) const
{
    const AlgorithmModel* found = nullptr;
    for (auto* module : cloneModules)
        if (found == nullptr)
            found = firstWithCode (module, code);
    return makeInfoRecord (code, found);
}

// The chain views' algorithm lists --------------------------------------------------------

int firmwareVersionWord (int a, int b, int c)
{
    // Packs a version into one word: 1.2.0 gives 0x010200, so versions compare as integers.
    return (a << 16) | (b << 8) | c;
}

int getOfferedAlgorithmCount (const juce::String& moduleName, int listSize, int firmwareVersion)
{
    const bool fx = moduleName == "FX1" || moduleName == "FX2";
    const bool timeBased = moduleName == "DLY" || moduleName == "RVB";
    int count = listSize;
    // Example with 30 entries: FX1 offers 22 below 1.1.1 and 25 from 1.1.1 to below 1.2.0; DLY and
    // RVB lose one entry only below 1.1.1.
    if (firmwareVersion < firmwareVersionWord (1, 1, 1))
        count -= fx ? 8 : (timeBased ? 1 : 0);
    else if (firmwareVersion < firmwareVersionWord (1, 2, 0))
        count -= fx ? 5 : 0;
    return juce::jmax (0, count);
}

juce::String getListedAlgorithmName (const AlgorithmModel& entry)
{
    if (entry.name.isNotEmpty())
        return entry.name;
    // Entries without a name are listed by kind: "User IR" for CAB, "Clone" for every other
    // module.
    return entry.module == "CAB" ? "User IR" : "Clone";
}

juce::String getDeletedCloneName (int code)
{
    // Counts within groups of five from the clone code base: base plus 7 gives "Clone 3".
    return "Clone " + juce::String ((code - ConstVar::getInstance()->getCloneCodeBase()) % 5 + 1);
}

juce::String getDeletedUserIrName (int code)
{
    // Numbered from 1 above the user IR code base: the base itself gives "User IR 1".
    return TRANS ("User IR") + " " + juce::String (code - ConstVar::getInstance()->getUserIrCodeBase() + 1);
}
