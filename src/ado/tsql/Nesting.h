#pragma once
#include <cstddef>
#include <string_view>

namespace tsql {

// How many levels deep the parser, the binder and the writers may go into a text: brackets, a
// prefix operator, a function's or CONVERT's argument, a CASE branch, the right operand of an
// operator, a subquery, a UNION or JOIN member, an IF branch each count one level. The left operand
// of an operator does not: `a + b + ... + z` is read and written as one chain, however long.
//
// A level costs about 1.1 KiB of stack in an optimised build (the parser's descent through the
// precedence levels for a bracket is the most), so the deepest text takes about 110 KiB and a worker
// thread with a 256 KiB stack holds it with kStackReserve to spare: the same text gives the same
// LimitError on every thread. Builds whose frames are larger (debug, sanitizers, several times the
// size) and smaller stacks are held by the second check of Nesting::Enter, which measures the stack
// that is left instead of counting levels: there a text fails sooner, cleanly all the same.
inline constexpr int kMaxNesting = 96;

// What must stay free of a thread's stack when a reader or writer goes one level deeper: the frames
// of one level in any build, and the throwing of the error.
inline constexpr std::size_t kStackReserve = 64 * 1024;

// The depth of one recursive reader or writer of a text's syntax tree. Enter() is called on the way
// down and the Level it gives ends the level on the way up; it throws LimitError (Nesting) past
// kMaxNesting levels, and LimitError (Stack) when less than kStackReserve bytes of the calling
// thread's stack are left. One reader or writer, one thread; `text` must outlive it.
class Nesting {
  public:
    class Level {
      public:
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        ~Level() { owner_.depth_ -= count_; }
        // One level more, ended with this one (the members of a UNION or a JOIN).
        void Deeper(std::size_t offset);

      private:
        friend class Nesting;
        Level(Nesting& owner, std::size_t offset);
        Nesting& owner_;
        int count_ = 0;
    };

    explicit Nesting(std::string_view text) : text_(text) {}
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

    // One level deeper, at byte `offset` of the text (where an error points).
    [[nodiscard]] Level Enter(std::size_t offset);

  private:
    // Throws when `depth` levels are too many or the stack too short.
    void Check(int depth, std::size_t offset) const;

    std::string_view text_;
    int depth_ = 0;
};

}  // namespace tsql
