#include "adapterbiz/engine.h"

#include <stdexcept>

namespace lvrx {

IClient& client() { throw std::runtime_error("the client manager is not implemented"); }

}  // namespace lvrx
