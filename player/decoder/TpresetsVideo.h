// The decoder's preset list: "default" and one preset per subkey of the
// player's filter settings key.
#pragma once

#include <memory>
#include <vector>

#include "TvideoPreset.h"

class Tpresets {
 public:
  virtual ~Tpresets() = default;

  // The preset of that name (case-insensitive); created and appended when
  // missing and `create` is set, else null.
  TvideoPreset* find(const WCHAR* name, bool create);
  void clear() { m_presets.clear(); }
  size_t size() const { return m_presets.size(); }
  bool empty() const { return m_presets.empty(); }
  TvideoPreset* at(size_t i) const { return m_presets[i].get(); }
  void add(std::unique_ptr<TvideoPreset> preset) { m_presets.push_back(std::move(preset)); }

 private:
  std::vector<std::unique_ptr<TvideoPreset>> m_presets;
};

class TpresetsVideo : public Tpresets {
 public:
  // "default", then each subkey name under Settings\filter not yet listed.
  void load();
};
