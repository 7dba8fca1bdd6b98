/*
 * Routes single-file, folder and several-file choices either to an installed responder or to a
 * modal juce::FileChooser. Responders are held in function-local statics, each created on first
 * use. Single files and folders share one responder, told apart by the request's folder flag,
 * while several-file choices use their own. A cancelled native choice gives a default File or an
 * empty array.
 */
#include "controls/FileChoice.h"

namespace
{
FileChooserResponder& fileChooserResponder()
{
    static FileChooserResponder responder;
    return responder;
}
} // namespace

void setFileChooserResponder (FileChooserResponder responder)
{
    fileChooserResponder() = std::move (responder);
}

juce::File runFileChooser (const FileChooserRequest& request)
{
    // An installed responder takes precedence, and the native chooser is then never built.
    if (auto& responder = fileChooserResponder())
        return responder (request);

    juce::FileChooser chooser (request.title, request.startingPoint, request.patterns, true, false, request.parent);
    if (chooser.browseForFileToOpen())
        return chooser.getResult();
    return {};
}

// Folders and several files ------------------------------------------------------------------

namespace
{
FilesChooserResponder& filesChooserResponder()
{
    static FilesChooserResponder responder;
    return responder;
}
} // namespace

juce::File runFolderChooser (const FileChooserRequest& request)
{
    auto folderRequest = request;
    // The flag is set on a copy, so the caller's request is left unchanged.
    folderRequest.folder = true;
    if (auto& responder = fileChooserResponder())
        return responder (folderRequest);

    // The folder chooser is given no wildcard patterns.
    juce::FileChooser chooser (request.title, request.startingPoint, {}, true, false, request.parent);
    if (chooser.browseForDirectory())
        return chooser.getResult();
    return {};
}

void setFilesChooserResponder (FilesChooserResponder responder)
{
    filesChooserResponder() = std::move (responder);
}

juce::Array<juce::File> runFilesChooser (const FileChooserRequest& request)
{
    auto filesRequest = request;
    // severalFiles is marked on a copy, so the caller's request keeps its own flags.
    filesRequest.severalFiles = true;
    if (auto& responder = filesChooserResponder())
        return responder (filesRequest);

    juce::FileChooser chooser (request.title, request.startingPoint, request.patterns, true, false, request.parent);
    if (chooser.browseForMultipleFilesToOpen())
        return chooser.getResults();
    return {};
}
