#pragma once

#include <memory>
#include "SpngLibrary.h"

namespace palcut::png {

struct SpngContextDeleter {
    void operator()(spng_ctx* context) const noexcept { spng().ctx_free(context); }
};

// A libspng decoder context, freed with its buffers on every path.
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

}  // namespace palcut::png
