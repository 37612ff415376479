// SPDX-License-Identifier: MIT
// A scratch list kept from use to use, for walks that run while the game plays: one list for
// each depth of nested uses (a callback that comes back into the same walk), so that the
// walk allocates nothing once its lists have grown.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace engine::detail {

template <class T>
class KeptList {
 public:
  KeptList() {
    Stack& s = stack();
    if (s.lists.size() <= s.depth) s.lists.emplace_back();
    _list = &s.lists[s.depth++];
  }
  ~KeptList() {
    _list->clear();
    --stack().depth;
  }
  KeptList(const KeptList&) = delete;
  KeptList& operator=(const KeptList&) = delete;

  std::vector<T>& operator*() { return *_list; }
  std::vector<T>* operator->() { return _list; }

 private:
  struct Stack {
    std::deque<std::vector<T>> lists;  // a deque: growing it moves no list in use
    std::size_t depth = 0;
  };
  static Stack& stack() {
    static Stack s;
    return s;
  }
  std::vector<T>* _list;
};

}  // namespace engine::detail
