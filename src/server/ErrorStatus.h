#pragma once
#include "automation/ComError.h"

namespace server {

// The HTTP status that a call's error answers with: 400 for arguments of the wrong count or type,
// 403 for a right the security service denied, 404 for a member the class lacks, 422 for the
// component's business errors (5, -1 and 0x80044040 to 0x80044046), 500 for anything else.
int HttpStatusOf(const automation::ComError& error);

}  // namespace server
