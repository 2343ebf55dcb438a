#pragma once

namespace jobs {

// What a long operation is handed to report how far it got and to learn that it should stop.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // A fraction from 0 to 1.
    virtual void set_progress(float fraction) = 0;
    virtual bool is_cancelled() const = 0;
};

}  // namespace jobs
