#pragma once

#include "import/CloneAnalyser.h"
#include "import/Resample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace import_test
{
/** The reference recording in the resource folder beside the test executable. */
inline juce::File referenceRecording()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getSiblingFile ("Resource/Korvalin II/File/nam_input_wav.wav");
}


/** The first channel of an audio file, and its rate. */
inline std::vector<float> readAudio (const juce::File& file, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** The reference recording at the given rate. */
inline std::vector<float> referenceAt (float fs)
{
    double rate = 0.0;
    auto samples = readAudio (referenceRecording(), rate);
    if (samples.empty() || (float) rate == fs)
        return samples;
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, (int) samples.size());
    buffer->copyFrom (0, 0, samples.data(), (int) samples.size());
    const auto out = resampleBuffer (std::move (buffer), (float) rate, fs);
    return { out->getReadPointer (0), out->getReadPointer (0) + out->getNumSamples() };
}

/** Writes mono 32-bit float WAV. */
inline bool writeWav (const juce::File& file, const std::vector<float>& samples, double rate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, (int) samples.size());
}

/** A known chain for the analysis to recover: the block's fixed biquads, a waveshaper, a
    gentle low-pass FIR on each side, after a pure delay. The post high-pass takes the
    DC of an asymmetric clip away, so only the shaper's slopes may differ between the sides. */
struct SyntheticChain
{
    float gainPos = 0.6f, gainNeg = 0.6f, slopePos = 4.0f, slopeNeg = 5.0f;
    int delay = 0;
};

/** The chain's output for the reference at fs, as a model run would write it. */
inline std::vector<float> renderSynthetic (const std::vector<float>& reference, float fs, const SyntheticChain& chain)
{
    CloneAnalyser model;
    model.prepare (fs);
    model.shaperGainPos = chain.gainPos;
    model.shaperGainNeg = chain.gainNeg;
    model.shaperSlopePos = chain.slopePos;
    model.shaperSlopeNeg = chain.slopeNeg;
    std::fill (model.preFir.begin(), model.preFir.end(), 0.0f);
    model.preFir[0] = 0.8f;
    model.preFir[1] = 0.2f;
    // A gentle low-pass after the shaper.
    std::fill (model.postFir.begin(), model.postFir.end(), 0.0f);
    model.postFir[0] = 0.9f;
    model.postFir[1] = 0.1f;
    std::vector<float> out (reference.size() + (size_t) chain.delay, 0.0f);
    model.runCloneModel (reference.data(), (int) reference.size(), out.data() + chain.delay, true, true);
    out.resize (reference.size());
    return out;
}
}
