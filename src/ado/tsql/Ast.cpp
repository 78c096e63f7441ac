/*
 * Gives the expression tree a destructor that frees nodes without recursion, and two helpers that
 * read the tree. The destructor moves each node's children into a work list before the node goes,
 * so a very deep tree, such as a long chain of binary operators, does not nest one destructor call
 * per level. LeftChain and IsCondition only read, dispatching on the type held in the node
 * variant.
 */
#include "ado/tsql/Ast.h"

namespace tsql::ast {
namespace {

// Only non-empty children move; the moved-from pointer is left empty, so its owner frees nothing
// below it.
void Take(ExprPtr& child, std::vector<ExprPtr>& into) {
    if (child) into.push_back(std::move(child));
}

// Moves the expressions right below `e` into `into` (those of a subquery stay with its query).
void TakeChildren(Expr& e, std::vector<ExprPtr>& into) {
    // Any node type not listed here keeps whatever it holds.
    std::visit(
        [&](auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Unary> || std::is_same_v<T, Convert> ||
                          std::is_same_v<T, IsNull> || std::is_same_v<T, InQuery>) {
                Take(n.operand, into);
            } else if constexpr (std::is_same_v<T, Binary>) {
                Take(n.left, into);
                Take(n.right, into);
            } else if constexpr (std::is_same_v<T, Function>) {
                for (ExprPtr& a : n.args) Take(a, into);
            } else if constexpr (std::is_same_v<T, Case>) {
                Take(n.operand, into);
                for (auto& [when, then] : n.whens) {
                    Take(when, into);
                    Take(then, into);
                }
                Take(n.otherwise, into);
            } else if constexpr (std::is_same_v<T, Like>) {
                Take(n.operand, into);
                Take(n.pattern, into);
                Take(n.escape, into);
            } else if constexpr (std::is_same_v<T, Between>) {
                Take(n.operand, into);
                Take(n.low, into);
                Take(n.high, into);
            } else if constexpr (std::is_same_v<T, InList>) {
                Take(n.operand, into);
                for (ExprPtr& item : n.items) Take(item, into);
            }
        },
        e.node);
}

}  // namespace

Expr::~Expr() {
    std::vector<ExprPtr> pending;
    // The node's own children are detached first, so the members free nothing deep when this
    // destructor ends.
    TakeChildren(*this, pending);
    while (!pending.empty()) {
        // Each popped child gives up its children to the list before it dies at the end of the
        // iteration, so destructors never nest more than one level.
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        TakeChildren(*e, pending);
    }  // each node is freed with nothing below it
}

// Starting at e itself, collects each Binary node down the left operands, outermost first, and
// stops at the first node that is not Binary; for (a+b)+c it gives the outer node, then the inner
// one, and for a non-Binary e it is empty.
std::vector<const Expr*> LeftChain(const Expr& e) {
    std::vector<const Expr*> chain;
    for (const Expr* x = &e;;) {
        const auto* b = std::get_if<Binary>(&x->node);
        if (!b) return chain;
        chain.push_back(x);
        x = b->left.get();
    }
}

bool IsCondition(const Expr& e) {
    return std::visit(
        [](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            // Relies on the order of Binary::Op: every operator declared from Equal onward counts
            // as a condition and those before it do not, so a new operator's place in the enum
            // decides its answer.
            if constexpr (std::is_same_v<T, Binary>)
                return n.op >= Binary::Op::Equal;
            else if constexpr (std::is_same_v<T, Unary>)
                return n.op == Unary::Op::Not;
            else
                return std::is_same_v<T, IsNull> || std::is_same_v<T, Like> || std::is_same_v<T, Between> ||
                       std::is_same_v<T, InList> || std::is_same_v<T, InQuery> || std::is_same_v<T, Exists>;
        },
        e.node);
}

}  // namespace tsql::ast
