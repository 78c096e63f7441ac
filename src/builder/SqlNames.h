#pragma once
#include <string>
#include <string_view>

namespace dozud {

// The check of names that the component writes into statement texts as they are (tables, columns,
// keys): a name may reach SQL only as one plain token, so that no stored or passed text can
// change what a statement does. Pure functions; any thread.

// True for a plain SQL name: an ASCII letter or "_", then ASCII letters, digits and "_".
bool IsPlainSqlName(std::string_view name);

// `name` when it is a plain SQL name; else error 5 with the current error source and a
// description naming `what` and the name.
const std::string& PlainSqlName(const std::string& name, std::string_view what);

}  // namespace dozud
