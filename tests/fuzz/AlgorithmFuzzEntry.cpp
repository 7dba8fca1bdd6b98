// Fuzz entry for the catalogue file "algorithm.xml": the input is the whole file, loaded as the
// catalogue loads it and asked what the model and the views ask of it; with the views in the
// build, the first entry of each module is also laid out in a parameter panel.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "model/DataManager.h"

#if KORVALIN_FUZZ_VIEWS
#include "views/chain/NormalView.h"
#endif

namespace
{
using fuzz_support::check;

void askEntry (const DataManager& catalogue, const AlgorithmModel& entry)
{
    for (int param = -1; param <= AlgorithmModel::numParams; ++param)
    {
        entry.getParamName (param);
        entry.isTempoSynced (param);
        entry.getValueTexts (param);
        entry.getUnit (param);
        entry.getMin (param);
        entry.getMax (param);
        entry.getStep (param);
        entry.getParamIndexForKey (param);
        entry.getControlPosition (param);
    }
    check (entry.getControlSize() >= 0);
    getListedAlgorithmName (entry);
    catalogue.getNameForCode (entry.code);
    catalogue.getCabName (entry.code);
    catalogue.getCabCodeForAmp (entry.code);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The catalogue takes the message thread's lock: this thread is the message thread.
    static const fuzz_support::FuzzHome home;
    static const fuzz_support::ScratchFile scratch ("algorithm.xml");
    scratch.file.replaceWithData (data, size);

    const auto catalogue = DataManager::createFromFile (scratch.file);
    const auto& result = catalogue->getLoadResult();
    check (result.ok == result.error.isEmpty());

    for (int module = 0; module < MODULE_COUNT; ++module)
    {
        const auto name = moduleNameForId (module);
        const auto& list = catalogue->getAlgorithms (name);
        check (result.ok || list.isEmpty());
        for (int position = -1; position <= list.size(); ++position)
        {
            const int code = catalogue->getCode (name, position);
            if (position >= 0 && position < list.size())
                check (catalogue->indexOfCode (name, code) >= 0);
        }
        getOfferedAlgorithmCount (name, list.size(), firmwareVersionWord (1, 1, 1));
        for (auto* entry : list)
            askEntry (*catalogue, *entry);
#if KORVALIN_FUZZ_VIEWS
        if (! list.isEmpty())
        {
            NormalView panel (list.getFirst());
            panel.setBounds (0, 0, 900, 260);
            panel.setAlgorithm (list.getFirst());
        }
#endif
    }
    return 0;
}
