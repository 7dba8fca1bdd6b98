// Runs saved fuzz inputs through the fuzz entry without libFuzzer. Arguments are files or
// folders; ".hex" files hold hex bytes ('#' starts a comment), other files raw bytes.
// With --write-raw <folder> first, the inputs are written there as raw files instead.
#include "fuzz/FuzzEntry.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
// Fills out with the file's bytes. A file without the hex extension is loaded whole. A hex file is
// read line by line, with text from '#' dropped and tokens split on blanks, tabs and commas. At
// the first token that is not exactly two hex digits it reports and returns false.
bool readInput (const juce::File& file, juce::MemoryBlock& out)
{
    out.reset();
    if (! file.hasFileExtension ("hex"))
        return file.loadFileAsData (out);

    juce::MemoryOutputStream bytes (out, false);
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (auto line : lines)
    {
        line = line.upToFirstOccurrenceOf ("#", false, false);
        juce::StringArray tokens;
        tokens.addTokens (line, " \t,", "");
        tokens.removeEmptyStrings();
        for (const auto& token : tokens)
        {
            if (token.length() != 2 || ! token.containsOnly ("0123456789abcdefABCDEF"))
            {
                std::fprintf (stderr, "%s: not a hex byte: %s\n", file.getFullPathName().toRawUTF8(), token.toRawUTF8());
                return false;
            }
            // A two-digit token is 0 to 255, for example "7f" gives 127, so the cast to char keeps
            // every bit.
            bytes.writeByte ((char) token.getHexValue32());
        }
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File rawFolder;
    int first = 1;
    // The flag needs a folder after it, so the files to read then start at argv[3].
    if (argc > 2 && juce::String (argv[1]) == "--write-raw")
    {
        rawFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
        rawFolder.createDirectory();
        first = 3;
    }

    juce::Array<juce::File> inputs;
    for (int i = first; i < argc; ++i)
    {
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        // Only a folder's own files are taken, with no recursion into subfolders.
        if (path.isDirectory())
            inputs.addArray (path.findChildFiles (juce::File::findFiles, false));
        else
            inputs.add (path);
    }
    // Exit status 2 for no inputs, apart from 1 for inputs that could not be read.
    if (inputs.isEmpty())
    {
        std::fprintf (stderr, "no inputs\n");
        return 2;
    }

    int failures = 0;
    for (const auto& file : inputs)
    {
        juce::MemoryBlock input;
        if (! readInput (file, input))
        {
            ++failures;
            continue;
        }
        // In write mode an input is saved under its name without extension and is not run. For
        // example "case.hex" becomes "case", and a second input with the same base name overwrites
        // it.
        if (rawFolder != juce::File())
        {
            rawFolder.getChildFile (file.getFileNameWithoutExtension()).replaceWithData (input.getData(), input.getSize());
            continue;
        }
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
        std::printf ("ran %s (%d bytes)\n", file.getFileName().toRawUTF8(), (int) input.getSize());
    }
    // Only unreadable inputs count as failures, and the entry's return value is ignored.
    return failures == 0 ? 0 : 1;
}
