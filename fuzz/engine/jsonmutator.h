// Changing bytes mostly yields text that is no JSON, so a target that links this has its inputs
// changed as trees: values are replaced, members dropped and added.
#pragma once

#include <json/json.h>

namespace lvrx::fuzz {

// The members of `example`, at any depth, become material for the changes.
void teachMutator(const Json::Value& example);

}  // namespace lvrx::fuzz
