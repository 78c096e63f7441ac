#pragma once
#include <string>

namespace server {

// The asset categories of a data source, read-only, for the administrator's page (the component
// has no method that lists them). Answers {"categories": [{"id", "number", "name", "parentId",
// "level", "detail", "cardItems": [FID…], "billItems": [FID…]}…]} in the order of the numbers,
// where the two item lists are the items the category holds itself (not those it inherits), and
// "rights": {"create", "update", "delete"}, what the caller may change on card items, for a page
// to offer only what the component will allow.
// `descriptor` is the caller's call descriptor (CallDescriptor.h): the security service must grant
// its user the read right on card items (object type 30, operation 2, mask 0x200000), else this
// raises its ComError E_ACCESSDENIED. Errors of the data-access layer pass through. Any thread.
std::string CategoryTreeJson(const std::string& connectString, const std::string& descriptor);

}  // namespace server
