// The stop flag of a worker: set by the thread that ends it, polled by the worker (and its
// helpers) at every step. Any thread.
#pragma once

#include <atomic>

class CEndControl {
  public:
    CEndControl() = default;
    virtual ~CEndControl() = default;

    int GetEndFlag();
    void SetEndFlag(int flag);

  private:
    std::atomic<int> m_endFlag{0};
};
