// Patch files end to end: export of the selected patches into ".prst" files, and their import
// into the current patch or into chosen locations of the virtual unit.
#include "views/main/MainViewTestSupport.h"

#include "controls/FileChoice.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/AlgorithmModel.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetFile.h"
#include "model/PresetFileTestBytes.h"
#include "platform/Platform.h"
#include "views/main/ImportPreset.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <map>

using app_test::AppRig;
using app_test::RigOptions;
using main_view_test::clearReceived;
using main_view_test::receivedRecords;
using main_view_test::showMainView;
using main_view_test::unitReports;
using namespace std::string_literals;
using namespace preset_file_test;

namespace
{
constexpr uint32_t userIrCode (int slot) { return 0x0A100000u + (uint32_t) slot; }

// Shorthand for the editor's single PresetManager. Every test here reads and changes its patches
// in place, so what a fixture writes stays visible in later steps of the same test.
PresetManager& presets()
{
    return *PresetManager::getInstance();
}

/** Answers every message box and chooser from a script and keeps what was asked. */
struct Dialogs
{
    // The responders are global hooks. Each Dialogs installs its own and records every request it
    // sees, so a test can read back which questions were asked and in what order.
    Dialogs()
    {
        setAlertResponder ([this] (const AlertRequest& r)
        {
            alerts.push_back (r);
            // Keys of answers are message prefixes, so a long question can be matched by its
            // opening words alone; the render test answers the export question with just "All
            // exported patches".
            for (auto& [start, answer] : answers)
                if (r.message.startsWith (start))
                    return answer;
            // An unscripted alert gets button 1 when it has two or more buttons (OK, Continue,
            // replace) and button 0 when it has one.
            return r.buttons.size() > 1 ? 1 : 0;
        });
        // Folder choosers return folder and multi-file choosers return files. An unset folder is a
        // default juce::File, so nothing usable is chosen.
        setFileChooserResponder ([this] (const FileChooserRequest& r) { choices.push_back (r); return folder; });
        setFilesChooserResponder ([this] (const FileChooserRequest& r) { choices.push_back (r); return files; });
    }
    // The installed lambdas capture this. The hooks are therefore reset when the object dies, so a
    // later step without its own Dialogs never calls into a destroyed object; later alerts just
    // get button 0.
    ~Dialogs()
    {
        setAlertResponder ([] (const AlertRequest&) { return 0; });
        setFileChooserResponder ({});
        setFilesChooserResponder ({});
    }

    juce::StringArray messages() const
    {
        juce::StringArray m;
        for (auto& a : alerts)
            m.add (a.message);
        return m;
    }

    std::vector<AlertRequest> alerts;
    std::vector<FileChooserRequest> choices;
    // Keys are prefixes, not whole messages; see the constructor's matching loop.
    std::map<juce::String, int> answers;   // message start -> answer; others: 1 with two buttons
    juce::File folder;
    juce::Array<juce::File> files;
};

juce::String tr (const char* text) { return juce::translate (text); }

juce::StringArray strings (std::initializer_list<juce::String> list)
{
    juce::StringArray a;
    for (auto& s : list)
        a.add (s);
    return a;
}

// Copies the whole file into a byte vector, so tests can compare it or patch single offsets.
Bytes readBytes (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    const auto* p = static_cast<const uint8_t*> (m.getData());
    return Bytes (p, p + m.getSize());
}

juce::File writeBytes (const juce::File& f, const Bytes& b)
{
    f.replaceWithData (b.data(), b.size());
    return f;
}

/** A file with a user-IR part whose name differs from the unit's, both sums made right. */
Bytes withOtherUserIrName (Bytes b)
{
    // The user-IR name starts at byte 75 (the export test reads it there), so byte 76 lies inside
    // it. The part's big-endian sum over bytes 63..90 is then rewritten at 91..94, highest byte
    // first, so only the name differs.
    b[76] = 'X';
    const auto sum = byteSum (b, 63, 91);
    for (int i = 0; i < 4; ++i)
        b[91 + (size_t) i] = uint8_t (sum >> (24 - 8 * i));
    return resealed (b);
}

Bytes fileOf (const PresetModel& patch)
{
    // The same bytes an export of this patch would write, stamped with the firmware the unit
    // reported.
    const auto m = makePresetFileBytes (patch, presets().firmwareVersion);
    return Bytes (m.begin(), m.end());
}

/** The patch's records as the unit keeps them, for the location. */
Bytes unitPatch (AppRig& rig, int index)
{
    // The rig's record store is read under its own lock, because the virtual unit fills it as
    // messages arrive.
    std::lock_guard<std::mutex> g (rig.records.getLock());
    const auto& r = rig.records.stored[(size_t) index].records;
    return Bytes (r.begin(), r.end());
}

/** What the unit should hold after the blob went into the location: the blob's records with
    the header's and the chain order's location fields set to it. */
Bytes expectedUnitPatch (Bytes blob, int index)
{
    // Only the first kPresetRecordBytes of the blob are part of what the unit stores.
    blob.resize (kPresetRecordBytes);
    // Both fields are 16-bit little-endian. For index 40 the low byte becomes 0x28 and the high
    // byte 0x00; for index 300 they would be 0x2C and 0x01.
    for (size_t at : { (size_t) 4, (size_t) 96 })
    {
        blob[at] = uint8_t (index);
        blob[at + 1] = uint8_t (index >> 8);
    }
    return blob;
}

void reportUserIr (AppRig& rig, int slot, uint32_t value, const char* name)
{
    // Payload of 24 zeroed bytes: slot word at 0, the word 1 at 2, the value at 4, and the name
    // from 8, padded with zeros.
    Bytes p (24, 0);
    virtual_unit::put16 (p.data(), (uint16_t) slot);
    virtual_unit::put16 (p.data() + 2, 1);
    virtual_unit::put32 (p.data() + 4, value);
    std::memcpy (p.data() + 8, name, std::strlen (name));
    unitReports (rig, REC_USER_IR_INFO, p);
    // The report is handled asynchronously. Waiting until the DataManager holds the new value
    // keeps the later fixtures and exports from seeing the unit's older IR list.
    rig.waitFor ([&] { return DataManager::getInstance()->makeUserIrInfoRecord ((int) userIrCode (slot)).value == value; }, 3000);
}

uint32_t firstCabCode()
{
    // The first CAB algorithm in the list. Files whose user IR differs from the unit's fall back
    // to it when the batch answers "Use System First IR".
    return (uint32_t) DataManager::getInstance()->getAlgorithms ("CAB").getFirst()->code;
}

/** A patch of the editor's store made recognisable, on the given CAB. */
PresetModel& fixture (int index, const char* name, uint32_t cabCode)
{
    // Changes the stored patch in place and returns it, so a later fileOf or blobOf of the same
    // location sees these values.
    auto& p = *presets().getPatch (index);
    writePatchName (p.header, name);
    writePatchLabel (p.header, "label");
    writePatchNote (p.header, "a note");
    p.header.volume = 77;
    p.modules[MODULE_CAB].algorithmCode = cabCode;
    p.modules[MODULE_CAB].enabled = 0;
    // Each slot gets a distinct value (0.25, 1.25, 2.25, ...), so a later check can tell kept
    // values apart from algorithm defaults.
    for (int i = 0; i < kNumParamSlots; ++i)
        p.modules[MODULE_CAB].values[i] = 0.25f + (float) i;
    p.modules[MODULE_DLY].values[3] = 42.0f;
    return p;
}

juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());
    // Sorted so a comparison does not depend on the order the directory listing returns.
    names.sort (false);
    return names;
}

juce::File newFolder (AppRig& rig, const char* name)
{
    // Inside the rig's own home folder, so each test writes only under its rig.
    const auto f = rig.home.home().getChildFile (name);
    f.createDirectory();
    return f;
}
} // namespace

// Export -------------------------------------------------------------------------------------

TEST (PatchFileExport, SelectedPatchesBecomeFilesWithEveryFieldAtItsOffset)
{
    RigOptions options;
    // This firmware shows up in every exported file: bytes 21 and 22 hold 0x03 and 0x02, its two
    // lowest bytes.
    options.unitFirmware = 0x010203;
    AppRig rig (options);
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (presets().firmwareVersion, 0x010203u);
    // With slot 3 reported, patch 4 on userIrCode (3) uses a user IR, so its file gets an extra
    // user-IR part and the export shows the 3rd party IR warning.
    reportUserIr (rig, 3, 0x00012345, "Room Cab");
    const auto factoryCab = firstCabCode();
    fixture (0, "Clean", factoryCab);
    fixture (4, "Lead", userIrCode (3));

    const auto folder = newFolder (rig, "export");
    Dialogs dialogs;
    dialogs.folder = folder;
    // The selection is 4 then 0, yet the files are named 01-A and 02-B. The names follow the
    // location: bank index/3+1 and letter index%3, so 0 gives 01-A and 4 gives 02-B.
    presets().setSelection ({ 4, 0 });
    // With no unsaved edits, the save question does not join the expected list of alerts.
    presets().setEditBufferModified (0);
    view->exportPreset (nullptr);

    EXPECT_EQ (fileNames (folder), strings ({ "01-A Clean.prst", "02-B Lead.prst" }));
    EXPECT_EQ (dialogs.messages(), strings ({
        tr ("All exported patches will be stored as a \".prst\" file. Click \"OK\" to enter select an export directory.\n Note: Make sure to save all changes before exporting. Unsaved changes won't be exported. "),
        tr ("The patches you selected contain 3rd party IR files, which won't be exported."),
        tr ("Export success!") + "\n" }));
    EXPECT_EQ (dialogs.alerts.front().buttons, strings ({ tr ("Cancel"), tr ("OK") }));
    // The first alert is also checked against the untranslated source text, so a translation
    // cannot change it unnoticed.
    EXPECT_EQ (dialogs.alerts.front().message,
               juce::String ("All exported patches will be stored as a \".prst\" file. Click \"OK\" to enter select an export directory.\n Note: Make sure to save all changes before exporting. Unsaved changes won't be exported. "));
    ASSERT_EQ (dialogs.choices.size(), 1u);
    EXPECT_TRUE (dialogs.choices[0].folder);
    // The chosen folder is stored as the next export's starting point.
    EXPECT_EQ (rig.readSetting ("ExportFilePath"), folder.getFullPathName());

    struct Golden { const char* file; size_t size; int parts; size_t blobAt; uint32_t cab; const char* name; };
    // One part: 1259 = 55 bytes of head and table + a 1196-byte blob section + a 4-byte length
    // word + a 4-byte sum. Two parts: 1303, the 44 extra bytes holding the user-IR part, which
    // moves the blob from 55 to 99.
    for (const auto& g : { Golden { "01-A Clean.prst", 1259, 1, 55, factoryCab, "Clean" },
                           Golden { "02-B Lead.prst", 1303, 2, 99, userIrCode (3), "Lead" } })
    {
        SCOPED_TRACE (g.file);
        const auto f = readBytes (folder.getChildFile (g.file));
        ASSERT_EQ (f.size(), g.size);
        EXPECT_EQ (text (f, 0, 11), "CUSTOM_FLAG");
        EXPECT_EQ (text (f, 11, 4), "TSRP");
        // The three fields at 15, 19 and 23 must all be zero; they are ORed so one check covers
        // them.
        EXPECT_EQ (le32 (f, 15) | le16 (f, 19) | le16 (f, 23), 0u);
        EXPECT_EQ (f[21], 0x03);
        EXPECT_EQ (f[22], 0x02);
        // The part count is written twice: minus one at 25 and as is at 33.
        EXPECT_EQ (le16 (f, 25), g.parts - 1);
        EXPECT_EQ (text (f, 27, 4), "7-KT");
        EXPECT_EQ (f[31], 0x00);
        EXPECT_EQ (f[32], 0x01);
        EXPECT_EQ (le16 (f, 33), g.parts);
        EXPECT_EQ (Bytes (f.begin() + 35, f.begin() + 43), Bytes (8, 0));
        // Table entries from 43 are (offset, length) pairs. One part: the blob at 55 with 1196
        // bytes. Two parts: the user-IR part at 63 with 32 bytes, then the blob at 99 with 1196.
        if (g.parts == 1)
        {
            EXPECT_EQ (le32 (f, 43), 55u);
            EXPECT_EQ (le32 (f, 47), 1196u);
        }
        else
        {
            EXPECT_EQ (le32 (f, 43), 63u);
            EXPECT_EQ (le32 (f, 47), 32u);
            EXPECT_EQ (le32 (f, 51), 99u);
            EXPECT_EQ (le32 (f, 55), 1196u);
            // A four-letter tag precedes each part: RISU at 59 before the user-IR part at 63, and
            // MRAP at blobAt-4 before the blob.
            EXPECT_EQ (text (f, 59, 4), "RISU");
            EXPECT_EQ (le16 (f, 63), 0x1009);
            EXPECT_EQ (le16 (f, 65), 24);
            EXPECT_EQ (le16 (f, 67), 3);              // the slot word
            EXPECT_EQ (le32 (f, 71), 0x00012345u);    // the value word
            EXPECT_EQ (text (f, 75, 9), "Room Cab\0"s);
            EXPECT_EQ (be32 (f, 91), byteSum (f, 63, 91));
        }
        EXPECT_EQ (text (f, g.blobAt - 4, 4), "MRAP");
        const auto* blob = f.data() + g.blobAt;
        // The blob's CRC covers its first 1192 bytes and is stored big-endian right after them;
        // 1192 + 4 makes the 1196 the table gives as the blob's length.
        EXPECT_EQ (be32 (f, g.blobAt + 1192), crc32Bitwise (blob, 1192));
        EXPECT_EQ (le16 (f, g.blobAt), 0x0002);
        EXPECT_EQ (text (f, g.blobAt + 20, std::strlen (g.name)), g.name);
        // The seventh 72-byte module record after byte 112 holds, at its byte 8, the CAB algorithm
        // code that was exported.
        EXPECT_EQ (le32 (f, g.blobAt + 112 + 72 * 6 + 8), g.cab);
        // The length word counts everything but itself and the trailing sum: 1259 - 8 = 1251 for
        // the one-part file.
        EXPECT_EQ (le32 (f, g.blobAt + 1196), (uint32_t) g.size - 8);   // the length word
        // The last four bytes are a big-endian sum of every byte before them.
        EXPECT_EQ (be32 (f, g.size - 4), byteSum (f, 0, g.size - 4));
    }

    // Back in at another location: the unit holds the same patch there, located there.
    clearReceived (rig);
    // Taken before the import, as the reference for what the unit must end up holding.
    const auto lead = blobOf (*presets().getPatch (4));
    // The import returns once the file is accepted; the upload to the unit happens later, hence
    // the wait that follows.
    ASSERT_TRUE (view->importPresetFile (40, folder.getChildFile ("02-B Lead.prst").getFullPathName()));
    ASSERT_TRUE (rig.waitFor ([&] { return unitPatch (rig, 40) == expectedUnitPatch (lead, 40); }, 5000));
    EXPECT_EQ (readPatchName (presets().getPatch (40)->header), "Lead");
    EXPECT_EQ (presets().getPatch (40)->modules[MODULE_CAB].algorithmCode, userIrCode (3));
    EXPECT_FLOAT_EQ (presets().getPatch (40)->modules[MODULE_DLY].values[3], 42.0f);
}

TEST (PatchFileExport, QuestionsReplacementsAndFailedWrites)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    const auto folder = newFolder (rig, "export");
    fixture (0, "Clean", firstCabCode());
    fixture (2, "A/B", firstCabCode());
    // The "clone" case below expects this amp code on patch 5 to trigger the .nam files question.
    fixture (5, "Amp", firstCabCode()).modules[MODULE_AMP].algorithmCode = 0x0F000007;
    const auto replaceQuestion = tr ("File already exists, replace or not?");

    {
        SCOPED_TRACE ("a name with a slash: asked once, written with '_'");
        Dialogs dialogs;
        dialogs.folder = folder;
        view->exportRequested ({ 2 });
        // The slash in "A/B" becomes '_' in the file name. The warning names the patch by its
        // location, 01-C for index 2.
        EXPECT_EQ (dialogs.messages()[1], "01-C\n" + tr ("this characters will replace to '_'."));
        // Three alerts: the opening question, the slash warning, and the success message.
        EXPECT_EQ (dialogs.messages().size(), 3);
        EXPECT_EQ (fileNames (folder), strings ({ "01-C A_B.prst" }));
    }

    const auto clean = folder.getChildFile ("01-A Clean.prst");
    // Answer 0 (Cancel) must keep the three-byte "old" file. Answer 1 replaces it, so only then
    // does it reach the full 1259 bytes.
    for (const auto& [answer, replaced] : { std::pair<int, bool> { 0, false }, { 1, true } })
    {
        SCOPED_TRACE (answer);
        clean.replaceWithText ("old");
        Dialogs dialogs;
        dialogs.folder = folder;
        dialogs.answers[replaceQuestion] = answer;
        view->exportRequested ({ 0, 2 });
        EXPECT_EQ (dialogs.messages()[1], replaceQuestion + "\n01-A Clean");
        EXPECT_EQ (clean.getSize() == 1259, replaced);
        // "Cancel" ends the whole export: no further question, no closing message.
        EXPECT_EQ (dialogs.messages().size(), replaced ? 5 : 2);
    }

    {
        SCOPED_TRACE ("a write that fails part-way: the old file stays, the failure is reported");
        clean.replaceWithText ("old");
        Dialogs dialogs;
        dialogs.folder = folder;
        // RLIMIT_FSIZE caps the size of files this process writes.
        rlimit saved {};
        getrlimit (RLIMIT_FSIZE, &saved);
        // While SIGXFSZ is ignored, a write over the cap fails with an error instead of ending the
        // test process.
        const auto previous = std::signal (SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // 1000 bytes is below the 1259 of each patch file, so both writes fail part-way.
        small.rlim_cur = 1000;   // fewer bytes than a patch file: the disk is full
        setrlimit (RLIMIT_FSIZE, &small);
        view->exportRequested ({ 0, 2 });
        // The limit and the signal handler are restored before any check, so a failing expectation
        // cannot leave the process capped.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previous);

        // The failed write must leave the existing content in place.
        EXPECT_EQ (clean.loadFileAsString(), "old");
        EXPECT_EQ (dialogs.alerts.back().title, tr ("Export Preset"));
        EXPECT_EQ (dialogs.alerts.back().message,
                   tr ("These patch files could not be written:") + "\n01-A Clean.prst\n01-C A_B.prst");
        // 01-C A_B.prst is left from the first step, not written by this one.
        EXPECT_EQ (fileNames (folder), strings ({ "01-A Clean.prst", "01-C A_B.prst" }));
    }

    struct Case { const char* name; PatchSelection selection; juce::String question; };
    // Answering 0 (Cancel) to the warning stops the export before any file is written: two alerts
    // in all, and an empty folder.
    for (const auto& c : { Case { "user IR", { 0, 4 }, tr ("The patches you selected contain 3rd party IR files, which won't be exported.") },
                           Case { "clone", { 5 }, tr ("The patches you selected contain .nam files, which won't be exported.") } })
    {
        SCOPED_TRACE (c.name);
        // Patch 4 is put on a user-IR code each round, so the selection {0, 4} always holds one
        // user-IR patch.
        fixture (4, "Lead", userIrCode (3));
        const auto other = newFolder (rig, c.name);
        Dialogs dialogs;
        dialogs.folder = other;
        dialogs.answers[c.question] = 0;
        view->exportRequested (c.selection);
        EXPECT_EQ (dialogs.messages().size(), 2);
        EXPECT_EQ (dialogs.messages()[1], c.question);
        EXPECT_EQ (dialogs.alerts[1].buttons, strings ({ tr ("Cancel"), tr ("Continue") }));
        EXPECT_TRUE (fileNames (other).isEmpty());
    }

    {
        SCOPED_TRACE ("a stored folder that is gone: the chooser starts in the documents folder");
        const auto gone = newFolder (rig, "gone");
        {
            // The setting is written through the settings file itself, so the export reads it as a
            // stored path.
            auto settings = openSettingsFile();
            settings->getUserSettings()->setValue ("ExportFilePath", gone.getFullPathName());
            settings->saveIfNeeded();
        }
        gone.deleteRecursively();
        Dialogs dialogs;
        // The chooser answers with the deleted folder, which ends in the "Wrong file path."
        // warning.
        dialogs.folder = gone;   // and the choice names nothing that exists
        view->exportRequested ({ 0 });
        ASSERT_EQ (dialogs.choices.size(), 1u);
        EXPECT_EQ (dialogs.choices[0].startingPoint, platform::getDocumentsFolder());
        EXPECT_EQ (dialogs.alerts.back().title, tr ("warning"));
        EXPECT_EQ (dialogs.alerts.back().message, tr ("Wrong file path."));
    }

    // Location 9 is named 04-A. Answer 1 writes the file from the stored name, answer 2 saves the
    // edit buffer first and writes the edited name.
    for (const auto& [answer, written] : { std::pair<int, const char*> { 1, "04-A Stored.prst" }, { 2, "04-A Edited.prst" } })
    {
        SCOPED_TRACE (answer);   // unsaved edits: "Change Patch" exports the stored patch, "Save And Change Patch" the edits
        fixture (9, "Stored", firstCabCode());
        // Loading puts patch 9 into the edit buffer. The rename below changes only that copy, so
        // the stored patch keeps "Stored".
        presets().loadPatch (9);
        writePatchName (presets().getEditBuffer()->header, "Edited");
        presets().setEditBufferModified (1);
        presets().setSelection ({ 9 });
        const auto other = newFolder (rig, answer == 1 ? "change" : "save");
        Dialogs dialogs;
        dialogs.folder = other;
        dialogs.answers[tr ("The current preset has changed,do you want to save?")] = answer;
        view->exportPreset (nullptr);
        EXPECT_EQ (dialogs.alerts.front().title, tr ("Save Preset"));
        EXPECT_EQ (fileNames (other), strings ({ written }));
    }

    {
        SCOPED_TRACE ("an empty selection still ends in success");
        Dialogs dialogs;
        dialogs.folder = folder;
        // Nothing is selected: the opening question and then "Export success!", with no file
        // written.
        view->exportRequested ({});
        EXPECT_EQ (dialogs.messages().size(), 2);
        EXPECT_EQ (dialogs.messages()[1], tr ("Export success!") + "\n");
    }
}

// Import -------------------------------------------------------------------------------------

TEST (PatchFileImport, DamagedAndCraftedFilesAreRefusedAndNothingIsSent)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    reportUserIr (rig, 3, 0x111, "Room Cab");
    const auto folder = newFolder (rig, "damaged");
    auto& patch = fixture (6, "Good", firstCabCode());
    const auto good = fileOf (patch);
    // The same 1259-byte one-part layout the export test checks.
    ASSERT_EQ (good.size(), 1259u);

    // Each helper takes its bytes by value and returns a changed copy, so good itself is never
    // altered.
    const auto setAt = [] (Bytes b, size_t at, const Bytes& v) { std::copy (v.begin(), v.end(), b.begin() + (long) at); return b; };
    const auto flip = [] (Bytes b, size_t at) { b[at] ^= 0x10; return b; };
    const auto le = [] (uint32_t v) { return Bytes { uint8_t (v), uint8_t (v >> 8), uint8_t (v >> 16), uint8_t (v >> 24) }; };
    // Only the 11 flag bytes, padded with zeros to 15.
    Bytes flagOnly (good.begin(), good.begin() + 11);
    flagOnly.resize (15);

    // A user-IR patch whose file carries the 32-byte user-IR part; its sum byte at 94 is one of
    // the crafted cases.
    auto& irPatch = fixture (7, "Ir", userIrCode (3));
    const auto userIrFile = fileOf (irPatch);

    const auto wrongFile = tr ("Wrong preset file. Please make sure this file is compatible with your device.");
    const auto errorFile = tr ("The patches you selected include error file");
    struct Case { std::string name; Bytes bytes; juce::String message; bool batch; };
    // Offsets are checked against the file size: 1300 > 1259; 0xFFFFFF00 plus the 1196-byte length
    // passes 2^32; a 51-byte file with part count 2 needs a table up to 43 + 2*8 = 59. A file
    // without the flag text gets the wrong-file message, every other case the error-file message.
    std::vector<Case> cases = {
        { "flag text missing",      resealed (setAt (good, 0, { 'X' })), wrongFile, false },
        { "flag text missing, batch", resealed (setAt (good, 3, { 'X' })), wrongFile, true },
        { "15 bytes, valid sum",    resealed (flagOnly), errorFile, false },
        { "blob offset past the end", resealed (setAt (good, 43, le (1300))), errorFile, false },
        { "offset plus length wraps", resealed (setAt (good, 43, le (0xFFFFFF00u))), errorFile, false },
        { "table past the end",     resealed (setAt (Bytes (good.begin(), good.begin() + 51), 33, { 2 })), errorFile, false },
        { "blob of 3 bytes",        fileWithBlob (fileOf (patch), Bytes (3, 1)), errorFile, false },
        { "blob of 4 bytes",        fileWithBlob (fileOf (patch), Bytes (4, 1)), errorFile, false },
        { "blob of 16372 bytes",    fileWithBlob (fileOf (patch), grownBlob (patch, 16372)), errorFile, false },
        { "wrong magic",            resealed (setAt (good, 11, { 'X' })), errorFile, true },
        { "wrong family",           resealed (setAt (good, 27, { 'X' })), errorFile, true },
        { "bad user-IR sum",        resealed (setAt (userIrFile, 94, { uint8_t (userIrFile[94] + 1) })), errorFile, true },
        { "user-IR part past the end", resealed (setAt (userIrFile, 43, le (1290))), errorFile, true },
    };
    // Bytes are flipped without resealing, so the trailing sum no longer matches. 1255..1258 is
    // that sum itself and 1251..1254 the length word, so each of these must be refused too.
    for (size_t at : { (size_t) 12, (size_t) 21, (size_t) 36, (size_t) 44, (size_t) 600, (size_t) 1251, (size_t) 1254,
                       (size_t) 1255, (size_t) 1258 })
        cases.push_back ({ "byte " + std::to_string (at) + " changed", flip (good, at), errorFile, false });
    {
        // A 1200-byte blob on a user IR, with the system CAB chosen for the batch.
        cases.push_back ({ "1200-byte blob with the system CAB", withOtherUserIrName (fileWithBlob (fileOf (irPatch), grownBlob (irPatch, 1200))),
                           errorFile, true });
    }

    // Location 20 is compared before and after every case, so a refused file must leave the
    // editor's copy unchanged as well as send nothing.
    const auto before = blobOf (*presets().getPatch (20));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (folder.getChildFile ("case.prst"), c.bytes);
        clearReceived (rig);
        Dialogs dialogs;
        dialogs.answers[tr ("The imported preset(s) contains user-defined IR")] = 0;
        // Reloaded each round, so a single-file import targets location 20 as the current patch.
        presets().loadPatch (20);
        if (c.batch)
            presets().importPresetFiles ({}, { file });
        else
            EXPECT_FALSE (view->importPresetFile (20, file.getFullPathName()));
        ASSERT_FALSE (dialogs.alerts.empty());
        EXPECT_EQ (dialogs.alerts.back().title, tr ("Import Preset"));
        EXPECT_EQ (dialogs.alerts.back().message, c.message);
        EXPECT_EQ (dialogs.alerts.back().buttons, juce::StringArray (tr ("OK")));
        // Time for any stray upload to show up before the checks that nothing was sent.
        testing_support::runFor (100);
        EXPECT_TRUE (receivedRecords (rig, REC_PATCH_HEADER).isEmpty());
        EXPECT_EQ (blobOf (*presets().getPatch (20)), before);
    }

    {
        // 16371 bytes is accepted while 16372 is refused above. It goes out as a single message of
        // 16383 bytes, which the loop below looks for.
        SCOPED_TRACE ("the largest blob one message carries is sent");
        const auto file = writeBytes (folder.getChildFile ("largest.prst"), fileWithBlob (fileOf (patch), grownBlob (patch, 16371)));
        clearReceived (rig);
        Dialogs dialogs;
        EXPECT_TRUE (view->importPresetFile (21, file.getFullPathName()));
        EXPECT_TRUE (dialogs.alerts.empty());
        ASSERT_TRUE (rig.waitFor ([&] { return receivedRecords (rig, REC_PATCH_HEADER).size() == 1; }, 8000));
        bool found = false;
        for (auto& m : rig.unit.receivedMessages())
            found = found || m.bytes.size() == 16383;
        EXPECT_TRUE (found);
        ASSERT_TRUE (rig.waitFor ([&] { return readPatchName (presets().getPatch (21)->header) == "Good"; }, 3000));
    }
}

TEST (PatchFileImport, OneFileReplacesTheCurrentPatchWhereverItCameFrom)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    const auto folder = newFolder (rig, "import");
    auto& patch = fixture (5, "From Five", firstCabCode());
    const auto file = writeBytes (folder.getChildFile ("five.prst"), fileOf (patch));
    const auto blob = blobOf (patch);

    // Location 34 is 12-B (34/3+1 = 12, 34%3 = 1 gives B); the imported file must land here
    // whatever location it was exported from.
    presets().loadPatch (34);   // 12-B
    presets().setEditBufferModified (0);
    clearReceived (rig);
    Dialogs dialogs;
    dialogs.files = { file };
    view->importPreset (nullptr);

    EXPECT_EQ (dialogs.messages(), strings ({
        tr ("Please select a patch file (with a \".prst\" suffix)."),
        tr ("The patch you selected will replace current preset,would you continue?"),
        tr ("Import success!") + "\n" }));
    ASSERT_EQ (dialogs.choices.size(), 1u);
    // The import chooser allows several files, filters on the suffix, and here starts in the
    // documents folder.
    EXPECT_TRUE (dialogs.choices[0].severalFiles);
    EXPECT_EQ (dialogs.choices[0].patterns, "*.prst");
    EXPECT_EQ (dialogs.choices[0].startingPoint, platform::getDocumentsFolder());
    // The folder of the chosen file is remembered for the next import.
    EXPECT_EQ (rig.readSetting ("ImportFilePath"), folder.getFullPathName());

    ASSERT_TRUE (rig.waitFor ([&] { return unitPatch (rig, 34) == expectedUnitPatch (blob, 34); }, 5000));
    const auto sent = receivedRecords (rig, REC_CHAIN_ORDER);
    ASSERT_EQ (sent.size(), 1);
    // 0x22 is 34, so the chain order record sent carries the current location.
    EXPECT_TRUE (sent[0].startsWith ("08 00 10 00 22 00"));
    EXPECT_EQ (readPatchName (presets().getEditBuffer()->header), "From Five");
    // The file came from location 5, but the edit buffer keeps the location it was loaded from.
    EXPECT_EQ (presets().getEditBuffer()->header.patchIndex, 34);

    // A file that fails its sum stops before anything is read further.
    auto damaged = readBytes (file);
    // One flipped blob byte with no resealing: the second file fails its checks.
    damaged[100] ^= 1;
    const auto second = writeBytes (folder.getChildFile ("six.prst"), damaged);
    Dialogs again;
    again.files = { file, second };
    clearReceived (rig);
    // With two files this import would open the location dialog, but the damaged file refuses the
    // whole batch first: no window, and nothing sent even for the good first file.
    view->importRequested ({});
    EXPECT_EQ (again.messages(), strings ({ tr ("Please select a patch file (with a \".prst\" suffix)."),
                                                      tr ("The patches you selected include error file") }));
    EXPECT_EQ (view->getNumChildWindows(), 0);
    testing_support::runFor (100);
    EXPECT_TRUE (receivedRecords (rig, REC_PATCH_HEADER).isEmpty());
}

namespace
{
ImportPresetWindow* importWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<ImportPresetWindow*> (desktop.getComponent (i)))
            return w;
    return nullptr;
}

/** Ticks the locations in the dialog in the given order, after unticking the first choice. */
void tick (ImportPreset& dialog, std::initializer_list<int> locations)
{
    // Iterates over a copy, because each toggle changes the dialog's selection.
    for (int location : juce::Array<int> (dialog.getSelection()))
    {
        ZRPreviewIRListBoxViewCell cell;
        cell.setRow (location);
        cell.setTicked (false);
        dialog.toggleLocation (&cell);
    }
    for (int location : locations)
    {
        ZRPreviewIRListBoxViewCell cell;
        cell.setRow (location);
        cell.setTicked (true);
        dialog.toggleLocation (&cell);
    }
}

/** Waits for the end of a multi-file import: the progress window gone and the busy flag clear. */
bool awaitImportEnd (AppRig& rig, MainView& view, Dialogs& dialogs, const juce::String& lastMessage)
{
    return rig.waitFor ([&]
    {
        // All three must hold: the progress window gone, busy back to 0, and the expected final
        // message shown last.
        return view.getProgressWindow() == nullptr && presets().busy == 0 && ! dialogs.alerts.empty()
            && dialogs.alerts.back().message == lastMessage;
    }, 15000);
}
} // namespace

TEST (PatchFileImport, SeveralFilesGoToTheTickedLocationsInPathOrder)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    const auto folder = newFolder (rig, "several");
    std::map<juce::String, Bytes> blobs;
    juce::Array<juce::File> files;
    // Sources start at 100, so the fixtures never overlap the locations being imported into.
    int source = 100;
    for (const char* name : { "B", "a", "C" })
    {
        auto& p = fixture (source++, name, firstCabCode());
        blobs[name] = blobOf (p);
        files.add (writeBytes (folder.getChildFile (juce::String (name) + ".prst"), fileOf (p)));
    }
    // The patch list's selection becomes the dialog's first tick, as the check on 609 shows.
    presets().setSelection ({ 3 });
    // The commit count is sampled and the moves list cleared, so only this import's effects are
    // counted.
    const int commitsBefore = rig.records.orderCommits;
    {
        std::lock_guard<std::mutex> g (rig.records.getLock());
        rig.records.moves.clear();
    }

    Dialogs dialogs;
    dialogs.files = files;
    view->importRequested ({});
    auto* window = importWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), tr ("Import Preset"));
    EXPECT_EQ (window->getWidth(), 340);
    EXPECT_EQ (window->getHeight(), 480);
    EXPECT_EQ (window->getTitleBarHeight(), 30);
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getImportPreset().getSelection(), juce::Array<int> (3));
    EXPECT_EQ (view->getNumChildWindows(), 1);

    // Ticks 10, 3, 7 in that order. The files go in path order B, C, a, since uppercase sorts
    // before lowercase.
    tick (window->getImportPreset(), { 10, 3, 7 });
    // Set without notification; confirm reads the toggle's state directly.
    window->getImportPreset().getToTopToggle().setToggleState (true, juce::dontSendNotification);
    clearReceived (rig);
    window->getImportPreset().confirm();
    EXPECT_EQ (importWindow(), nullptr);
    ASSERT_NE (view->getProgressWindow(), nullptr);
    // The import is in progress: the dialog is gone, the progress window is up, and busy is set.
    EXPECT_EQ (presets().busy, 1);

    ASSERT_TRUE (awaitImportEnd (rig, *view, dialogs, tr ("Import success!")));
    EXPECT_EQ (dialogs.alerts.back().title, tr ("Import Preset"));
    // After the moves to the top, locations 0, 1, 2 hold B, C, a.
    EXPECT_EQ (readPatchName (presets().getPatch (0)->header), "B");
    EXPECT_EQ (readPatchName (presets().getPatch (1)->header), "C");
    EXPECT_EQ (readPatchName (presets().getPatch (2)->header), "a");
    // The unit takes the moves after the uploads.
    rig.waitFor ([&] { std::lock_guard<std::mutex> g (rig.records.getLock()); return rig.records.moves.size() >= 3; }, 10000);
    // Extra time so any late move would be recorded before the list is copied.
    testing_support::runFor (300);
    // B.prst into 10, C.prst into 3, a.prst into 7, then each to the top in that order.
    EXPECT_EQ (unitPatch (rig, 0), expectedUnitPatch (blobs["B"], 0));
    std::vector<std::pair<int, int>> moves;
    int commits = 0;
    {
        std::lock_guard<std::mutex> g (rig.records.getLock());
        moves = rig.records.moves;
        commits = rig.records.orderCommits;
    }
    // Move 10→0 shifts 0..9 down by one, so 3 becomes 4 and 7 becomes 8. Move 4→1 leaves 8 alone,
    // then 8→2.
    EXPECT_EQ (moves, (std::vector<std::pair<int, int>> { { 10, 0 }, { 4, 1 }, { 8, 2 } }));
    // The moves must not add order commits of their own.
    EXPECT_EQ (commits, commitsBefore);
    EXPECT_EQ (unitPatch (rig, 1), expectedUnitPatch (blobs["C"], 1));
    EXPECT_EQ (unitPatch (rig, 2), expectedUnitPatch (blobs["a"], 2));

    // Dropped on the patch list: the same dialog, starting with the list's selection.
    presets().setSelection ({ 50, 51, 52 });
    Dialogs dropped;
    juce::StringArray paths;
    for (auto& f : files)
        paths.add (f.getFullPathName());
    // The drop goes onto the fourth row of the patch tree; the dialog still starts from the list's
    // selection, not from the row.
    auto* row = view->getPresetView().tree.rootItem->getSubItem (3);
    row->filesDropped (paths, 0);
    ASSERT_NE (importWindow(), nullptr);
    importWindow()->closeButtonPressed();   // the close rule: gone, nothing imported
    EXPECT_EQ (importWindow(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (dropped.alerts.size(), 0u);
    row->filesDropped (paths, 0);
    window = importWindow();
    ASSERT_NE (window, nullptr);
    // The dialog starts with 50, 51, 52 ticked, the list's selection.
    EXPECT_EQ (window->getImportPreset().getSelection(), juce::Array<int> ({ 50, 51, 52 }));
    clearReceived (rig);
    window->getImportPreset().confirm();
    ASSERT_TRUE (awaitImportEnd (rig, *view, dropped, tr ("Import success!")));
    EXPECT_EQ (unitPatch (rig, 50), expectedUnitPatch (blobs["B"], 50));
    EXPECT_EQ (unitPatch (rig, 51), expectedUnitPatch (blobs["C"], 51));
    EXPECT_EQ (unitPatch (rig, 52), expectedUnitPatch (blobs["a"], 52));
}

TEST (PatchFileImport, BatchQuestionsAreAskedOnceAndSteerTheImport)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    reportUserIr (rig, 3, 0x111, "Room Cab");
    const auto folder = newFolder (rig, "batch");
    const auto versionQuestion = tr ("The patches you selected contain other versions preset,would you continue?");
    const auto irQuestion = tr ("The imported preset(s) contains user-defined IR, which may be different from your custom IR. Do you need to use the system default CAB algorithm?");

    {
        SCOPED_TRACE ("format versions 256, 256 and 512: one question, Cancel imports nothing");
        juce::Array<juce::File> files;
        for (int i = 0; i < 3; ++i)
        {
            auto bytes = fileOf (fixture (60 + i, "V", firstCabCode()));
            // Byte 32 is the high byte of the 16-bit version at 31. 0x00, 0x01 reads as 256;
            // changing it to 0x02 gives 512.
            if (i == 2)
                bytes[32] = 0x02;
            files.add (writeBytes (folder.getChildFile ("v" + juce::String (i) + ".prst"), resealed (bytes)));
        }
        Dialogs dialogs;
        // 0 is Cancel. One question covers the whole batch even with mixed versions, and nothing
        // is imported after it.
        dialogs.answers[versionQuestion] = 0;
        clearReceived (rig);
        presets().importPresetFiles ({}, files);
        EXPECT_EQ (dialogs.messages(), juce::StringArray (versionQuestion));
        EXPECT_EQ (dialogs.alerts[0].buttons, strings ({ tr ("Cancel"), tr ("Continue") }));
        EXPECT_EQ (importWindow(), nullptr);
        testing_support::runFor (100);
        EXPECT_TRUE (receivedRecords (rig, REC_PATCH_HEADER).isEmpty());
    }

    // Two files on a user IR the unit names otherwise, one on a factory cabinet.
    auto& other1 = fixture (70, "Other1", userIrCode (3));
    auto& other2 = fixture (71, "Other2", userIrCode (3));
    auto& factory = fixture (72, "Factory", firstCabCode());
    juce::Array<juce::File> files;
    // Other1 and Other2 get a user-IR name the unit does not have, which brings up the IR
    // question; Factory keeps its factory cabinet.
    for (auto* p : { &other1, &other2, &factory })
    {
        auto bytes = fileOf (*p);
        if (p != &factory)
            bytes = withOtherUserIrName (bytes);
        files.add (writeBytes (folder.getChildFile (readPatchName (p->header) + ".prst"), bytes));
    }
    const auto factoryBlob = blobOf (factory);

    {
        SCOPED_TRACE ("Use System First IR: only the user-IR files get the first CAB");
        Dialogs dialogs;
        dialogs.answers[irQuestion] = 0;
        // With 80, 81, 82 given as the first choice, answer 0 picks "Use System First IR".
        presets().importPresetFiles ({ 80, 81, 82 }, files);
        EXPECT_EQ (dialogs.messages(), juce::StringArray (irQuestion));
        EXPECT_EQ (dialogs.alerts[0].buttons, strings ({ tr ("Use System First IR"), tr ("Use User IR") }));
        EXPECT_TRUE (view->isUsingSystemCab());
        auto* window = importWindow();
        ASSERT_NE (window, nullptr);
        // Untick the first choice and tick 80, 81, 82 again so the order is fixed.
        tick (window->getImportPreset(), { 80, 81, 82 });
        clearReceived (rig);
        window->getImportPreset().confirm();
        ASSERT_TRUE (awaitImportEnd (rig, *view, dialogs, tr ("Import success!")));

        // Path order: Factory.prst, Other1.prst, Other2.prst.
        EXPECT_EQ (unitPatch (rig, 80), expectedUnitPatch (factoryBlob, 80));
        auto* firstCab = DataManager::getInstance()->getAlgorithms ("CAB").getFirst();
        for (int location : { 81, 82 })
        {
            SCOPED_TRACE (location);
            const auto& cab = presets().getPatch (location)->modules[MODULE_CAB];
            EXPECT_EQ (cab.algorithmCode, (uint32_t) firstCab->code);
            EXPECT_EQ (cab.enabled, 0);
            // The CAB is switched to the first algorithm with its defaults, replacing the
            // fixture's 0.25+i values. The enabled flag and the other modules are kept.
            for (int i = 0; i < kNumParamSlots; ++i)
                EXPECT_FLOAT_EQ (cab.values[i], firstCab->defaults[i]);
            EXPECT_FLOAT_EQ (presets().getPatch (location)->modules[MODULE_DLY].values[3], 42.0f);
            const auto unit = unitPatch (rig, location);
            // The unit's stored record carries the replaced code at the CAB's offset, not just the
            // editor's copy.
            EXPECT_EQ (virtual_unit::get32 (unit.data() + 112 + 72 * 6 + 8), (uint32_t) firstCab->code);
        }
    }

    {
        SCOPED_TRACE ("a user IR matching the unit's: no question, the user IR stays");
        auto& same = fixture (73, "Same", userIrCode (3));
        const auto file = writeBytes (folder.getChildFile ("same.prst"), fileOf (same));
        Dialogs dialogs;
        // With a single file, the current patch, 90, is what gets replaced.
        presets().loadPatch (90);
        presets().importPresetFiles ({}, { file });
        EXPECT_EQ (dialogs.messages(), strings ({ tr ("The patch you selected will replace current preset,would you continue?"),
                                                            tr ("Import success!") + "\n" }));
        EXPECT_FALSE (view->isUsingSystemCab());
        EXPECT_EQ (presets().getPatch (90)->modules[MODULE_CAB].algorithmCode, userIrCode (3));
    }
}

TEST (PatchFileImport, ARefusalPartWayEndsTheImportWithTheCountImported)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    const auto folder = newFolder (rig, "refusal");
    auto& p = fixture (30, "Ok", firstCabCode());
    // The second file has a 4-byte blob, which the damaged-file test shows is refused.
    const auto files = strings ({
        writeBytes (folder.getChildFile ("1.prst"), fileOf (p)).getFullPathName(),
        writeBytes (folder.getChildFile ("2.prst"), fileWithBlob (fileOf (p), Bytes (4, 0))).getFullPathName(),
        writeBytes (folder.getChildFile ("3.prst"), fileOf (p)).getFullPathName() });
    // Names taken before the import, to check the shift caused by the first file's move to the
    // top.
    const auto eleven = readPatchName (presets().getPatch (11)->header);
    const auto twelve = readPatchName (presets().getPatch (12)->header);
    {
        std::lock_guard<std::mutex> g (rig.records.getLock());
        rig.records.moves.clear();
    }

    // The refusal is read for longer than the three 1080 ms ticks of timer 16.
    const auto refusal = tr ("The patches you selected include error file");
    Dialogs dialogs;
    bool timerRanWhileShown = true;
    // Replaces the hook Dialogs installed, but still records into dialogs.alerts; the Dialogs
    // destructor resets the hook afterwards.
    setAlertResponder ([&] (const AlertRequest& r)
    {
        dialogs.alerts.push_back (r);
        if (r.message == refusal)
        {
            // Sampled while the refusal is on screen: the import timer must be stopped by then.
            timerRanWhileShown = view->isTimerRunning (MainView::importTimerId);
            // 3500 ms is longer than three ticks of 1080 ms (3240 ms), so a running timer would
            // have fired during the refusal.
            testing_support::runFor (3500);
        }
        return 0;
    });
    clearReceived (rig);
    // The true argument comes with the file moved to the top, as the single {40, 0} move checked
    // below shows.
    view->importPresetsToSlots ({ 40, 11, 12 }, files, true);
    // One of three files was imported before the refusal ended the run.
    const auto report = tr ("Not every patch was imported. Patches imported:") + " 1/3";
    ASSERT_TRUE (awaitImportEnd (rig, *view, dialogs, report));
    EXPECT_FALSE (timerRanWhileShown);
    EXPECT_EQ (dialogs.messages(), strings ({ refusal, report }));
    EXPECT_FALSE (view->isTimerRunning (MainView::importTimerId));
    testing_support::runFor (1500);   // no late "Import success!" from timer 16
    EXPECT_EQ (dialogs.alerts.size(), 2u);

    // Only the first file went; its move to the top shifted the others by one.
    EXPECT_EQ (receivedRecords (rig, REC_PATCH_HEADER).size(), 1);
    EXPECT_EQ (readPatchName (presets().getPatch (0)->header), "Ok");
    // Moving 40 to 0 shifts locations 0..39 down by one: 11 moves to 12 and 12 to 13.
    EXPECT_EQ (readPatchName (presets().getPatch (12)->header), eleven);
    EXPECT_EQ (readPatchName (presets().getPatch (13)->header), twelve);
    ASSERT_TRUE (rig.waitFor ([&] { std::lock_guard<std::mutex> g (rig.records.getLock()); return ! rig.records.moves.empty(); }, 10000));
    testing_support::runFor (300);
    EXPECT_EQ (unitPatch (rig, 0), expectedUnitPatch (blobOf (p), 0));
    std::lock_guard<std::mutex> g (rig.records.getLock());
    EXPECT_EQ (rig.records.moves, (std::vector<std::pair<int, int>> { { 40, 0 } }));
}

TEST (PatchFileImport, OnlyRegularFilesAreOpened)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    const auto folder = newFolder (rig, "not-files");
    // Opening a FIFO blocks until a writer comes; the watcher reports whether anything opened it.
    testing_support::WatchedFifo fifo (folder.getChildFile ("fifo.prst"));
    const auto zero = folder.getChildFile ("zero.prst");
    // A symbolic link to /dev/zero, which is not a regular file.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto refusal = tr ("The patches you selected include error file");

    // Both the toolbar path and the drop path must refuse each one before reading it.
    for (const auto& file : { fifo.getFile(), zero })
    {
        SCOPED_TRACE (file.getFileName());
        {
            Dialogs dialogs;   // the toolbar's import
            dialogs.files = { file };
            view->importRequested ({});
            EXPECT_EQ (dialogs.messages(), strings ({ tr ("Please select a patch file (with a \".prst\" suffix)."), refusal }));
        }
        {
            Dialogs dialogs;   // dropped on the patch list
            view->getPresetView().tree.rootItem->getSubItem (3)->filesDropped (juce::StringArray (file.getFullPathName()), 0);
            EXPECT_EQ (dialogs.messages(), strings ({ refusal }));
        }
        EXPECT_EQ (importWindow(), nullptr);
    }
    // The FIFO is refused without ever being opened.
    EXPECT_FALSE (fifo.wasOpened());
}

// Renders for review -----------------------------------------------------------------------------

TEST (PatchFileRenders, ImportDialogProgressAndExportQuestion)
{
    for (const char* language : { "en", "cn" })
    {
        SCOPED_TRACE (language);
        // The locale follows the rig's language, so the rendered text uses that language.
        testing_support::ScopedEnv locale ("LC_ALL", juce::String (language) == "cn" ? "zh_CN.UTF-8" : "en_US.UTF-8");
        RigOptions options;
        options.language = language;
        AppRig rig (options);
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        const auto folder = newFolder (rig, "renders");
        juce::Array<juce::File> files;
        for (int i = 0; i < 3; ++i)
            files.add (writeBytes (folder.getChildFile ("patch" + juce::String (i) + ".prst"),
                                   fileOf (fixture (i, "Render", firstCabCode()))));

        Dialogs dialogs;
        presets().setSelection ({ 0, 1, 2 });
        // The selection 0, 1, 2 becomes the dialog's first ticks when several files are imported.
        presets().importPresetFiles ({}, files);
        auto* window = importWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (testing_support::renderToPng (*window, juce::String ("patch-files-import-dialog-") + language).existsAsFile());

        window->getImportPreset().confirm();
        // The progress box appears asynchronously; rendering waits until its alert window is
        // showing.
        ASSERT_TRUE (rig.waitFor ([&] { auto* p = view->getProgressWindow();
                                        return p != nullptr && p->getAlertWindow() != nullptr && p->getAlertWindow()->isShowing(); }));
        EXPECT_TRUE (testing_support::renderToPng (*view->getProgressWindow()->getAlertWindow(),
                                                   juce::String ("patch-files-import-progress-") + language).existsAsFile());
        ASSERT_TRUE (awaitImportEnd (rig, *view, dialogs, tr ("Import success!")));

        // The export's first question, in the shared form of the message boxes.
        Dialogs exportDialogs;
        // Answer 0 cancels at the first question, so only that one alert is recorded.
        exportDialogs.answers[tr ("All exported patches")] = 0;
        view->exportRequested ({ 0 });
        ASSERT_EQ (exportDialogs.alerts.size(), 1u);
        const auto& question = exportDialogs.alerts[0];
        // A box is built again from the recorded title, message and buttons, with the dark
        // background, so the question can be rendered.
        juce::AlertWindow box (question.title, question.message, juce::MessageBoxIconType::WarningIcon);
        for (int i = 0; i < question.buttons.size(); ++i)
            box.addButton (question.buttons[i], i + 1);
        box.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff202123));
        EXPECT_TRUE (testing_support::renderToPng (box, juce::String ("patch-files-export-question-") + language).existsAsFile());
    }
}
