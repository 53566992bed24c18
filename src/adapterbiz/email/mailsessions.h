#pragma once

#include "adapterbiz/request.h"

namespace lvrx {

// The command "syncOuterEmail", on the import whose root folder is "path". The first of "stop",
// "show" and "update" that is a boolean, true or false, chooses the operation; without one a
// download starts. Called on the JavaScript thread only.
Answer syncOuterEmail(const Request& request);

}  // namespace lvrx
