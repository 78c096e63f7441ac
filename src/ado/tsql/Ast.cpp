#include "ado/tsql/Ast.h"

namespace tsql::ast {

bool IsCondition(const Expr& e) {
    return std::visit(
        [](const auto& n) {
            using T = std::decay_t<decltype(n)>;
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
