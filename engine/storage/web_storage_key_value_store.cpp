// SPDX-License-Identifier: MIT
#include "engine/storage/web_storage_key_value_store.hpp"

#include <charconv>
#include <system_error>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include <cstdlib>
#endif

namespace engine {

namespace {

void reportError(const std::string& message) {
  Log::error("{}", message);
  EventLog::write("error", {{"message", message}});
}

// The whole text must be one decimal int. from_chars skips no spaces and takes no leading plus
// sign, and `rest != end` turns away anything left over, so "12" and "-5" parse while "12px", "
// 12", "+12" and "" give nullopt. A number too large for int comes back as an error code and gives
// nullopt too.
std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [rest, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || rest != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

// Copies the matching items into _values, which answers every later read; storage is used again
// only by writes and erases. When storage is null or unavailable, _persistent goes false, and the
// other methods must test that flag before they touch _storage.
WebStorageKeyValueStore::WebStorageKeyValueStore(std::unique_ptr<WebStorage> storage,
                                                 std::string prefix)
    : _storage(std::move(storage)), _prefix(std::move(prefix)) {
  if (!_storage || !_storage->available()) {
    _persistent = false;
    reportError(
        "Key-value store: the browser's local storage is not available: values are kept in "
        "memory for this session only");
    return;
  }
  for (const std::string& item : _storage->keys()) {
    // An item shorter than the prefix compares unequal rather than throwing, so it is skipped like
    // any other foreign item. An empty prefix would match every item.
    if (item.compare(0, _prefix.size(), _prefix) != 0) continue;
    std::optional<std::string> text = _storage->getItem(item);
    if (!text) continue;
    if (std::optional<int> value = parseInt(*text)) {
      // _values is keyed without the prefix: with prefix "p.", item "p.cash" is kept as "cash".
      // writeValue and eraseValue put the prefix back when they go to storage.
      _values[item.substr(_prefix.size())] = *value;
    } else {
      // At most 40 bytes of the text are quoted, so a huge item cannot fill the log.
      reportError("Key-value store: local storage item \"" + item + "\" holds \"" +
                  text->substr(0, 40) + "\", not an integer: read as absent and left as it is");
    }
  }
}

std::optional<int> WebStorageKeyValueStore::readValue(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

// Memory is updated before storage is tried, so a refused write still leaves the new value
// readable. _persistent is not set back to true afterwards, so the first failure ends all storage
// writes by this store.
void WebStorageKeyValueStore::writeValue(const std::string& key, int value) {
  _values[key] = value;
  if (!_persistent) return;
  std::string error;
  if (!_storage->setItem(_prefix + key, std::to_string(value), error)) {
    // Later writes would fail the same way and only repeat the message; the values stay
    // readable for the rest of the session.
    _persistent = false;
    reportError("Key-value store: writing \"" + key + "\" to local storage failed (" + error +
                "): values are kept in memory for this session only");
  }
}

void WebStorageKeyValueStore::eraseValue(const std::string& key) {
  _values.erase(key);
  // The flag also guards the pointer, since _storage may be null when _persistent is false.
  if (_persistent) _storage->removeItem(_prefix + key);
}

void WebStorageKeyValueStore::eraseAll() {
  _values.clear();
  if (!_persistent) return;
  // Only our own items: the page's origin may keep other things in the same storage.
  for (const std::string& item : _storage->keys()) {
    // keys() returned a separate list, so removing items here does not disturb the loop. Matching
    // goes by stored names rather than _values, so items that were skipped as non-integers are
    // removed as well.
    if (item.compare(0, _prefix.size(), _prefix) == 0) _storage->removeItem(item);
  }
}

#if defined(__EMSCRIPTEN__)

namespace {

// Every call is guarded: reading window.localStorage itself throws where storage is
// disabled. Strings cross as malloc'ed UTF-8 that the C++ side frees; null means absent.
// clang-format off
EM_JS(int, hr_storage_available, (), {
  try {
    const s = window.localStorage;
    const probe = "__hooprunner_probe__";
    // A trial write is needed because a storage object can be present and still refuse setItem,
    // which throws and lands in the catch.
    s.setItem(probe, "1");
    s.removeItem(probe);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(char*, hr_storage_keys, (), {
  try {
    const s = window.localStorage;
    const keys = [];
    for (let i = 0; i < s.length; ++i) keys.push(s.key(i));
    // A JSON array carries all the names in one string without a separator that a name might
    // itself contain.
    return allocateUTF8(JSON.stringify(keys));
  } catch (e) {
    return 0;
  }
});

EM_JS(char*, hr_storage_get, (const char* key), {
  try {
    const v = window.localStorage.getItem(UTF8ToString(key));
    // Compares with null strictly because an empty string is also falsy in JavaScript: an item
    // holding "" must come back as an allocated empty string, not as absent.
    return v === null ? 0 : allocateUTF8(v);
  } catch (e) {
    return 0;
  }
});

EM_JS(char*, hr_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    // The sense is reversed from hr_storage_get: null means the item was stored, and a string is
    // the reason it was not.
    return 0;
  } catch (e) {
    return allocateUTF8(String(e && e.name ? e.name + ": " + e.message : e));
  }
});

EM_JS(void, hr_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});
// clang-format on

std::optional<std::string> take(char* text) {
  // Takes ownership of the buffer: it is copied into a std::string and then freed, so the caller
  // must not use the pointer again.
  if (!text) return std::nullopt;
  std::string s(text);
  std::free(text);
  return s;
}

class BrowserLocalStorage final : public WebStorage {
 public:
  bool available() const override { return hr_storage_available() != 0; }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    std::optional<std::string> json = take(hr_storage_keys());
    if (!json) return out;
    // With exceptions turned off, malformed text yields a discarded value, which fails the
    // is_array test and ends in an empty list.
    Json list = Json::parse(*json, nullptr, false);
    if (!list.is_array()) return out;
    for (const Json& k : list) {
      if (k.is_string()) out.push_back(k.get<std::string>());
    }
    return out;
  }
  std::optional<std::string> getItem(const std::string& key) const override {
    return take(hr_storage_get(key.c_str()));
  }
  bool setItem(const std::string& key, const std::string& value, std::string& error) override {
    std::optional<std::string> failure = take(hr_storage_set(key.c_str(), value.c_str()));
    if (!failure) return true;
    error = *failure;
    return false;
  }
  void removeItem(const std::string& key) override { hr_storage_remove(key.c_str()); }
};

}  // namespace

std::unique_ptr<WebStorage> browserLocalStorage() {
  return std::make_unique<BrowserLocalStorage>();
}

#endif

}  // namespace engine
