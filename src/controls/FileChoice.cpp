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
    if (auto& responder = fileChooserResponder())
        return responder (request);

    juce::FileChooser chooser (request.title, request.startingPoint, request.patterns, true, false, request.parent);
    if (chooser.browseForFileToOpen())
        return chooser.getResult();
    return {};
}
