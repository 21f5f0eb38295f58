// State a control keeps beside its window, owned by a table and dropped with
// the window (layer-internal). Only the window's own thread uses a state.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "base/wintypes.h"

namespace pelko::user {

template <typename State>
class ControlStates {
 public:
  // The window's state, made on first use.
  State& Of(HWND window) {
    std::lock_guard<std::mutex> g(m_lock);
    std::unique_ptr<State>& state = m_states[window];
    if (!state) state = std::make_unique<State>();
    return *state;
  }
  void Forget(HWND window) {
    std::unique_ptr<State> gone;
    std::lock_guard<std::mutex> g(m_lock);
    auto found = m_states.find(window);
    if (found == m_states.end()) return;
    gone = std::move(found->second);
    m_states.erase(found);
  }

 private:
  std::mutex m_lock;
  std::map<HWND, std::unique_ptr<State>> m_states;
};

}  // namespace pelko::user
