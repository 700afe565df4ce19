#pragma once
// Runs `undo` when the scope is left, also by an exception.
template <class F>
struct Finally {
    F undo;
    ~Finally() { undo(); }
};
template <class F>
Finally(F) -> Finally<F>;
