// Times the whole patch fetch against the virtual unit answering at once, with the real send
// pump, and prints it beside the floor the pump's pacing sets: every request costs two 10 ms
// pump steps (one takes the queued message, the next sends its single packet), and the next
// request is queued only when the answer has arrived.
#include "model/MainCommand.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"
#include "model/RequestPreset.h"
#include "virtual_unit/UnitRecordsPlug.h"
#include "virtual_unit/VirtualUnitPorts.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Counts the command messages a fetch job posts to its owner; each call adds one to finished or
// failed only when the id matches that outcome, so any other id changes neither count.
struct Owner : juce::Component
{
    int finished = 0, failed = 0;
    void handleCommandMessage (int id) override
    {
        finished += id == CMD_TRANSFER_FINISHED;
        failed += id == CMD_TRANSFER_TIMEOUT;
    }
};

// Runs the message loop in slices of about 1 ms until the condition holds or the deadline passes;
// the condition is checked once more after the deadline, so one met during the last slice still
// counts, and false means it timed out.
bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return condition();
}

// Only used to print the pacing floor; no measurement reads these two values.
constexpr double pumpStepMs = 10.0;
constexpr int stepsPerRequest = 2;
} // namespace

int main (int argc, char** argv)
{
    // At least one round: a non-numeric argument parses as 0 and is raised to 1; with no argument
    // there are three.
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    // createTempFile gives only an unused path, which createDirectory then turns into the scratch
    // home; HOME and XDG_CONFIG_HOME point into it so the run's settings land there.
    const auto home = juce::File::createTempFile ("fetch-bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        DataManager::setLanguageStep ([] (DataManager&) {});

        // The virtual unit answers from the plugged records, and its ports are installed before
        // the preset manager attaches to the device manager.
        vu::VirtualUnit unit;
        virtual_unit::UnitRecords records;
        virtual_unit::plugRecords (unit, records);
        vu::VirtualUnitPorts ports (unit);
        ports.install();

        auto* manager = PresetManager::getInstance();
        manager->attachToDeviceManager();
        // Waits up to 10 s for the greeting; on failure status becomes 1 and the firmware loop
        // below stops before its first row.
        if (! runUntil ([&] { return manager->linkState == LINK_GREETED; }, 10000))
        {
            std::fprintf (stderr, "the virtual unit did not connect\n");
            status = 1;
        }
        runUntil ([] { return false; }, 500);   // let the greeting's traffic pass

        struct Firmware { const char* name; uint32_t word; int requests; };
        // Each row gives a firmware word and its request count; the floor is requests × 2 steps ×
        // 10 ms, e.g. 235 × 2 × 10 = 4700 ms for 1.1.5 and 4900 ms for 1.2.0.
        for (auto fw : { Firmware { "1.1.5", 0x010105, 235 }, Firmware { "1.2.0", 0x010200, 245 } })
        {
            if (status != 0)
                break;
            // The manager's firmware word is overwritten before the row's rounds start.
            manager->firmwareVersion = fw.word;
            const double floorMs = fw.requests * stepsPerRequest * pumpStepMs;
            // best starts far above any fetch time, so the first round always replaces it.
            double best = 1.0e9, sum = 0.0;
            for (int r = 0; r < rounds; ++r)
            {
                // A new owner and job each round, so both counts start at zero.
                Owner owner;
                RequestPreset job (&owner);
                const double start = juce::Time::getMillisecondCounterHiRes();
                job.start();
                // Either a 60 s silence or a posted timeout ends the whole benchmark with status
                // 1.
                if (! runUntil ([&] { return owner.finished + owner.failed > 0; }, 60000) || owner.failed > 0)
                {
                    std::fprintf (stderr, "fetch on firmware %s did not finish\n", fw.name);
                    status = 1;
                    break;
                }
                const double ms = juce::Time::getMillisecondCounterHiRes() - start;
                best = std::min (best, ms);
                sum += ms;
                // A 50 ms pause lets any trailing traffic pass before the next round.
                runUntil ([] { return false; }, 50);
            }
            // The step count printed is picked from the firmware word (303 from 1.2.0 on, else
            // 293), not measured.
            if (status == 0)
                std::printf ("firmware %s: %u steps, %d requests; fetch best %.0f ms, mean %.0f ms over %d; "
                             "pacing floor %.0f ms (%d x %d x %.0f ms); best/floor %.2f\n",
                             fw.name, fw.word >= 0x010200 ? 303u : 293u, fw.requests, best, sum / rounds, rounds,
                             floorMs, fw.requests, stepsPerRequest, pumpStepMs, best / floorMs);
        }

        // Teardown runs inside the initialiser's scope: the device is closed, the loop runs 100
        // ms, the singletons are deleted, and the ports are uninstalled last.
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        runUntil ([] { return false; }, 100);
        PresetManager::deleteInstance();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
        ports.uninstall();
    }
    // The scratch home is removed only after the GUI initialiser has gone out of scope.
    home.deleteRecursively();
    return status;
}
