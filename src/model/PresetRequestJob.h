#pragma once

/** The patch fetch job: reads everything from the unit one step at a time and posts 243 per
    step or retry, 259 after the last step and 261 after three unanswered retries to its owner. */
class PresetRequestJob
{
public:
    virtual ~PresetRequestJob() = default;
    /** Starts the job's timer and requests the current step. */
    virtual void start() = 0;

    int currentStep = 0;
    int retryCount = 0;
    double fraction = 0.0;
};
