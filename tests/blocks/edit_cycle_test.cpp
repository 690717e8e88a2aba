#include "blocks/edit_cycle.h"

#include <gtest/gtest.h>

namespace qv {
namespace {}  // namespace
}  // namespace qv
