#pragma once

#include <QString>

// Where long work writes the lines the user reads afterwards: the output pane's log in the window, a list in
// tests. GUI thread only.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void WriteLine(const QString& text) = 0;
};
