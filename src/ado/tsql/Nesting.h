#pragma once
#include <cstddef>
#include <string_view>

namespace tsql {

// How deep the parser reads into a text: a bracket, a function's, CONVERT's or CAST's argument, a
// CASE part, a subquery, a UNION or JOIN member, an IF branch or a block, and a prefix operator
// (-, +, ~, NOT) right after another, each count one level. The left operand of an operator does
// not: `a + b + ... + z` is read as one chain, however long.
//
// A level costs the parser about 1.1 KiB of stack in an optimised build (its descent through the
// precedence levels for a bracket), so the deepest text takes about 110 KiB, and a worker thread
// with a 256 KiB stack holds it with kStackReserve to spare: the same text gives the same LimitError
// on every thread. Builds whose frames are larger (unoptimised with the address sanitizer: about
// 4 KiB a level) and shorter stacks are held by the second check of Nesting, which measures the
// stack that is left instead of counting levels: there a text fails sooner (on a 256 KiB stack at
// some 45 levels), as cleanly.
inline constexpr int kMaxNesting = 96;

// How deep the binder and the writers go into the syntax tree: every node below another counts one
// level, but the left operand of an operator (a chain is walked in a loop). One level of the text can
// hold several of the tree (`CASE WHEN x = 1 ...` is a CASE over a comparison over x), so this is
// larger than kMaxNesting; a level costs them about a third of what it costs the parser.
inline constexpr int kMaxTreeDepth = 288;

// What must stay free of a thread's stack when a reader or writer goes one level deeper: the frames
// of one level in any build, and the throwing of the error.
inline constexpr std::size_t kStackReserve = 64 * 1024;

// The depth of one recursive reader or writer of a text or its syntax tree. Enter() is called on the
// way down and the Level it gives ends the level on the way up; it throws LimitError (Nesting) past
// `limit` levels, and LimitError (Stack) when less than kStackReserve bytes of the calling thread's
// stack are left. One reader or writer, one thread; `text` must outlive it.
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
        explicit Level(Nesting& owner) : owner_(owner) {}
        Level(Nesting& owner, std::size_t offset);
        Nesting& owner_;
        int count_ = 0;
    };

    Nesting(std::string_view text, int limit) : text_(text), limit_(limit) {}
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

    // One level deeper, at byte `offset` of the text (where an error points).
    [[nodiscard]] Level Enter(std::size_t offset);
    // No level yet: the levels that Level::Deeper adds.
    [[nodiscard]] Level Hold() { return Level(*this); }

  private:
    // Throws when `depth` levels are too many or the stack too short.
    void Check(int depth, std::size_t offset) const;

    std::string_view text_;
    int limit_;
    int depth_ = 0;
};

}  // namespace tsql
