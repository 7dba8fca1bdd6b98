#pragma once

#include "model/AlgorithmModel.h"
#include "model/ConstVar.h"
#include "model/Records.h"

#include <functional>
#include <memory>

/** What loading "algorithm.xml" gave. */
struct CatalogueLoadResult
{
    bool ok = false;
    juce::String error;              // why the file could not be used; empty when ok
    juce::StringArray skipped;       // one line per control element that was not built
};

/** The module and algorithm catalogue: one ordered list of algorithm entries per module,
    read once from "algorithm.xml", with the lookups the model and the views use. */
class DataManager : private juce::DeletedAtShutdown
{
public:
    ~DataManager() override;

    /** The singleton: created on first use (language choice, then the catalogue). */
    static DataManager* getInstance();
    /** The singleton if it exists, else null. */
    static DataManager* getInstanceWithoutCreating() { return instance; }

    /** A catalogue of its own read from a file, outside the singleton (checks and tests). */
    static std::unique_ptr<DataManager> createFromFile (const juce::File& file);

    /** True when the language in use or the one chosen at start-up is Japanese; false while
        the catalogue does not exist yet. */
    static bool isJapaneseInUse();

    /** Replaces the language step of the constructor (by default the start-up language
        choice with its translation file, when that code is part of the build). */
    using LanguageStep = std::function<void (DataManager&)>;
    static void setLanguageStep (LanguageStep step);

    /** Reads "File/algorithm.xml" of the resource folder into the twelve lists. */
    void loadAlgorithms();
    /** Reads the given file into the twelve lists; the result tells how it went. */
    const CatalogueLoadResult& loadAlgorithmsFrom (const juce::File& file);
    const CatalogueLoadResult& getLoadResult() const { return loadResult; }

    /** When the catalogue could not be read, shows why in a message box and returns true:
        the caller must then stop the program. False when the catalogue is usable. */
    bool reportLoadFailure() const;

    /** The entry list of a module; an empty list for a name that is none of the twelve. */
    const juce::OwnedArray<AlgorithmModel>& getAlgorithms (const juce::String& moduleName) const;

    int indexOfCode (const juce::String& moduleName, int code) const;
    int getCode (const juce::String& moduleName, int position) const;
    juce::String getNameForCode (int code) const;
    juce::String getCabName (int code) const;
    int getCabCodeForAmp (int code) const;

    void setCloneName (int slot, const juce::String& name, juce::uint32 value, int state);
    bool renameUserItem (const juce::String& name, int code);

    UserIrInfoRecord makeUserIrInfoRecord (int code) const;
    UserIrInfoRecord makeSlotInfoRecord (int code) const;

    int languageIndex = 1;
    int chosenLanguageIndex = 1;

private:
    explicit DataManager (bool chooseLanguage);

    juce::OwnedArray<AlgorithmModel>* listFor (const juce::String& moduleName);
    AlgorithmModel* firstWithCode (const juce::String& moduleName, int code) const;

    std::unique_ptr<juce::XmlElement> root;
    juce::OwnedArray<AlgorithmModel> lists[MODULE_COUNT];
    CatalogueLoadResult loadResult;

    static DataManager* instance;
};

// The chain views' algorithm lists --------------------------------------------------------

/** (a << 16) | (b << 8) | c of a version text "a.b.c". */
int firmwareVersionWord (int a, int b, int c);

/** How many entries of a module's list the unit's firmware offers: below 1.1.1 the last 8
    of FX1 and FX2 and the last one of DLY and RVB are left out, from 1.1.1 to below 1.2.0
    the last 5 of FX1 and FX2; from 1.2.0 all. Module names compare exactly. */
int getOfferedAlgorithmCount (const juce::String& moduleName, int listSize, int firmwareVersion);

/** The name an entry is listed under: its own, or "User IR" for an unnamed CAB entry and
    "Clone" for another unnamed entry. */
juce::String getListedAlgorithmName (const AlgorithmModel& entry);

/** The name a deleted clone entry takes: "Clone " and ((code - 0x0F000000) mod 5) + 1. */
juce::String getDeletedCloneName (int code);

/** The name a deleted user IR slot takes: the translation of "User IR", a blank and slot + 1. */
juce::String getDeletedUserIrName (int code);
