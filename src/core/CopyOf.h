#pragma once

// QCoro's Task<T> stores a co_returned lvalue through a forwarding overload
// that moves from it, so returning a member by name leaves it moved-from
// (an optional stays engaged but empty). Members are returned as copyOf(m_x):
// a prvalue, which the promise may move without harm. The ctest
// `no_member_co_return` keeps the bare form out of src/.
template <typename T>
T copyOf(const T &value) {
  return value;
}
