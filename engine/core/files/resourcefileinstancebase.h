// The asynchronous-load interface of a resource: the file manager starts the
// active load client and polls every registered one once a frame.
#pragma once

class elResourceFileInstanceBase {
 public:
  virtual ~elResourceFileInstanceBase() = default;
  virtual void startAsyncLoad() = 0;
  virtual void pollAsyncLoad() = 0;
};
