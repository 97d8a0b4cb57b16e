/*
 * Collects each reported exception message while this object lives; destruction installs an empty
 * reporter.
 */
#include "ErrorRecorder.h"

#include "HandlerGuard.h"

ErrorRecorder::ErrorRecorder()
{
    SetExceptionReporter([this](const std::string& message) { messages.push_back(message); });
}

ErrorRecorder::~ErrorRecorder()
{
    SetExceptionReporter({});
}
